#pragma once

#include <QAbstractButton>
#include <QColor>

enum class TXiEtat { Normal, Survol, Enfonce };

// Colour roles of one state of a TXiButton. An invalid colour stands for the system's button
// face, taken from the button's palette when it is drawn.
struct TXiColors
{
    QColor face;      // top row of the face
    QColor shade;     // bottom row of the face
    QColor darkEdge;  // inner edge along the bottom and right
    QColor lightEdge; // inner edge along the top and left
    QColor border;
    QColor text;
};

// Gradient push button of the main window's action column.
class TXiButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TXiButton(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Colour of the pressed state: its shade and its border.
    QColor ColorDown() const { return m_colors[index(TXiEtat::Enfonce)].shade; }
    void setColorDown(QColor c);

    TXiColors Colors(TXiEtat etat) const { return m_colors[index(etat)]; }
    void setColors(TXiEtat etat, const TXiColors &colors);

    TXiEtat Etat() const;

    void paintButton(QPainter &p, const QRect &r) const;

    // The focus mark, a black frame inside the face, shows once the user has moved the focus with
    // the keyboard (Tab), never at start-up nor after a click.
    bool FocusMarkShown() const;
    static constexpr int kFocusInset = 2; // pixels between the face's edge and the mark

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    static constexpr int index(TXiEtat etat) { return static_cast<int>(etat); }

    QString m_caption;
    bool m_hovered = false;
    TXiColors m_colors[3];
};
