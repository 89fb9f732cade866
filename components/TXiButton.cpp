#include "TXiButton.h"

#include "Palette.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace {

const QColor kOliveFonce = Palette::OliveFonce;
const QColor kJauneSurvol = Palette::JauneSurvol;
const QColor kEnfonceParDefaut = Palette::RoseEnfonce;
const QColor kFaceBouton; // invalid: the system's button face

QColor mix(const QColor &from, const QColor &to, int i, int last)
{
    if (last <= 0)
        return from;
    const auto channel = [i, last](int a, int b) { return a + (b - a) * i / last; };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

TXiButton::TXiButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_colors[index(TXiEtat::Normal)] = {kOliveFonce, Qt::white, kFaceBouton, Qt::white, kOliveFonce, Qt::black};
    m_colors[index(TXiEtat::Survol)] = {Qt::white, kJauneSurvol, kFaceBouton, kFaceBouton, kOliveFonce, Qt::black};
    m_colors[index(TXiEtat::Enfonce)] = {Qt::white, kEnfonceParDefaut, kFaceBouton, Qt::white,
                                         kEnfonceParDefaut, Qt::black};
}

void TXiButton::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TXiButton::setColorDown(QColor c)
{
    TXiColors &down = m_colors[index(TXiEtat::Enfonce)];
    if (c == down.shade && c == down.border)
        return;
    down.shade = c;
    down.border = c;
    update();
}

void TXiButton::setColors(TXiEtat etat, const TXiColors &colors)
{
    TXiColors &target = m_colors[index(etat)];
    if (colors.face == target.face && colors.shade == target.shade && colors.darkEdge == target.darkEdge
        && colors.lightEdge == target.lightEdge && colors.border == target.border && colors.text == target.text)
        return;
    target = colors;
    update();
}

TXiEtat TXiButton::Etat() const
{
    if (isDown())
        return TXiEtat::Enfonce;
    return m_hovered ? TXiEtat::Survol : TXiEtat::Normal;
}

void TXiButton::paintButton(QPainter &p, const QRect &r) const
{
    const TXiEtat etat = Etat();
    const TXiColors &c = m_colors[index(etat)];
    const QColor buttonFace = palette().color(QPalette::Button);
    const auto resolve = [&buttonFace](const QColor &role) { return role.isValid() ? role : buttonFace; };

    p.fillRect(r, resolve(c.border));
    const QRect edge = r.adjusted(1, 1, -1, -1);
    p.fillRect(QRect(edge.left(), edge.top(), edge.width(), 1), resolve(c.lightEdge));
    p.fillRect(QRect(edge.left(), edge.top(), 1, edge.height()), resolve(c.lightEdge));
    p.fillRect(QRect(edge.left(), edge.bottom(), edge.width(), 1), resolve(c.darkEdge));
    p.fillRect(QRect(edge.right(), edge.top(), 1, edge.height()), resolve(c.darkEdge));

    const QRect face = edge.adjusted(1, 1, -1, -1);
    const QColor top = resolve(c.face);
    const QColor bottom = resolve(c.shade);
    for (int row = 0; row < face.height(); ++row)
        p.fillRect(QRect(face.left(), face.top() + row, face.width(), 1), mix(top, bottom, row, face.height() - 1));

    p.setFont(font());
    p.setPen(resolve(c.text));
    const QRect text = etat == TXiEtat::Enfonce ? face.translated(1, 1) : face;
    p.drawText(text, Qt::AlignCenter, m_caption);

    if (FocusMarkShown()) {
        // Black on the face's colours (olive 3.8:1, the pressed rose 4.8:1, white and yellow more).
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(face.adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    }
}

bool TXiButton::FocusMarkShown() const
{
    // Qt marks a window whose focus last moved by the keyboard; a click clears it.
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool TXiButton::event(QEvent *e)
{
    // Handled here rather than in enterEvent() so that a plain QEvent::Enter counts too.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        m_hovered = e->type() == QEvent::Enter;
        update();
    }
    // Qt keeps the mark of a keyboard focus change through later clicks: a press on a button
    // means the user works with the mouse now.
    if (e->type() == QEvent::MouseButtonPress && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        update();
    }
    return QAbstractButton::event(e);
}

void TXiButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintButton(p, rect());
}

void TXiButton::keyPressEvent(QKeyEvent *e)
{
    // Enter clicks the focused button itself: none of the buttons is a default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void TXiButton::contextMenuEvent(QContextMenuEvent *e)
{
    // A right-click on a button asks the window, through its context menu.
    e->ignore();
}
