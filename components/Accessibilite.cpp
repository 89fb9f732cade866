#include "Accessibilite.h"

#include "TAsUrlLabel.h"
#include "TFlatSpinEditInteger.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TTextFader.h"
#include "TWavePanel.h"
#include "TXiButton.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <limits>

QString NomOuTexte(const QWidget *widget, const QString &propre)
{
    const QString donne = widget->accessibleName();
    return donne.isEmpty() ? propre : donne;
}

namespace {

// A gradient button: its caption is its name; pressing it through the accessibility bus clicks
// it as the mouse does, pressed look included, and returns at once, before a dialog it opens.
class XiButtonAccessible : public QAccessibleWidget
{
public:
    explicit XiButtonAccessible(TXiButton *bouton)
        : QAccessibleWidget(bouton, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return NomOuTexte(widget(), bouton()->Caption());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = bouton()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (widget()->isEnabled())
            bouton()->animateClick();
    }

private:
    TXiButton *bouton() const { return static_cast<TXiButton *>(object()); }
};

// A spin field: a spin box whose value, bounds and step are the field's, stepped by the
// increase and decrease actions as by its two buttons. Its text part is not a child of its own:
// the spin box carries the name and the value.
class SpinAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SpinAccessible(TFlatSpinEditInteger *spin)
        : QAccessibleWidget(spin, QAccessible::SpinBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return spin()->Text();
        return QAccessibleWidget::text(t);
    }

    // No value while the text is not a whole number: the field then shows none.
    QVariant currentValue() const override
    {
        bool nombre = false;
        const int valeur = spin()->Text().toInt(&nombre);
        return nombre ? QVariant(valeur) : QVariant();
    }
    void setCurrentValue(const QVariant &value) override { spin()->setValue(value.toInt()); }
    // Equal bounds leave the field unbounded.
    QVariant minimumValue() const override
    {
        return borne() ? spin()->MinValue() : std::numeric_limits<int>::min();
    }
    QVariant maximumValue() const override
    {
        return borne() ? spin()->MaxValue() : std::numeric_limits<int>::max();
    }
    QVariant minimumStepSize() const override { return spin()->Increment(); }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == increaseAction())
            spin()->stepUp();
        else if (action == decreaseAction())
            spin()->stepDown();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TFlatSpinEditInteger *spin() const { return static_cast<TFlatSpinEditInteger *>(object()); }
    bool borne() const { return spin()->MinValue() != spin()->MaxValue(); }
};

// A link label: a link named by the text it shows, its address as description and hyperlink
// target; its press action opens the address as a left click does.
class LienAccessible : public QAccessibleWidget, public QAccessibleHyperlinkInterface
{
public:
    explicit LienAccessible(TAsUrlLabel *lien)
        : QAccessibleWidget(lien, QAccessible::Link)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::HyperlinkInterface)
            return static_cast<QAccessibleHyperlinkInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return NomOuTexte(widget(), anchor());
        case QAccessible::Description:
            return anchorTarget();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // A link placed outside its window's client area is never seen: it is said to be off screen.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        if (const QWidget *parent = widget()->parentWidget(); parent && !parent->rect().intersects(widget()->geometry()))
            s.offscreen = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            lien()->Click();
        else
            QAccessibleWidget::doAction(action);
    }

    QString anchor() const override { return lien()->Survol() ? lien()->HoverCaption() : lien()->Caption(); }
    QString anchorTarget() const override { return lien()->Url().trimmed(); }
    int startIndex() const override { return 0; }
    int endIndex() const override { return int(anchor().size()); }
    bool isValid() const override { return !anchorTarget().isEmpty(); }

private:
    TAsUrlLabel *lien() const { return static_cast<TAsUrlLabel *>(object()); }
};

// The fading line: a text label named by the line it shows, the line fading in during a fade.
class FaderAccessible : public QAccessibleWidget
{
public:
    explicit FaderAccessible(TTextFader *fader)
        : QAccessibleWidget(fader, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return fader()->CurrentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.animated = fader()->Active();
        return s;
    }

private:
    TTextFader *fader() const { return static_cast<TTextFader *>(object()); }
};

// A picture: an image named by its window's code after what it shows; without a name it is
// decoration.
class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit ImageAccessible(TImage *image)
        : QAccessibleWidget(image, QAccessible::Graphic)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return widget()->accessibleName(); }
    QSize imageSize() const override { return static_cast<TImage *>(object())->Picture().size(); }
    QPoint imagePosition() const override { return rect().topLeft(); }
};

// The gradient panels and the wave strip are decoration: filler without a name or a description,
// whatever caption the widget keeps, and never announced.
class DecorAccessible : public QAccessibleWidget
{
public:
    explicit DecorAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Description:
        case QAccessible::Help:
            return {};
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A top-level plain widget is a window with a frame, as a screen reader expects of a main window.
class FenetreAccessible : public QAccessibleWidget
{
public:
    explicit FenetreAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Window)
    {
    }
};

QAccessibleInterface *fabrique(const QString &classe, QObject *objet)
{
    if (!objet || !objet->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(objet);
    if (classe == QLatin1String("TXiButton"))
        return new XiButtonAccessible(static_cast<TXiButton *>(widget));
    if (classe == QLatin1String("TFlatSpinEditInteger"))
        return new SpinAccessible(static_cast<TFlatSpinEditInteger *>(widget));
    if (classe == QLatin1String("TAsUrlLabel"))
        return new LienAccessible(static_cast<TAsUrlLabel *>(widget));
    if (classe == QLatin1String("TTextFader"))
        return new FaderAccessible(static_cast<TTextFader *>(widget));
    if (classe == QLatin1String("TImage"))
        return new ImageAccessible(static_cast<TImage *>(widget));
    if (classe == QLatin1String("TGradPan") || classe == QLatin1String("TWavePanel"))
        return new DecorAccessible(widget);
    // Reached for a widget of a class without a factory of its own, after its own class names.
    if (classe == QLatin1String("QWidget") && widget->isWindow())
        return new FenetreAccessible(widget);
    return nullptr;
}

// Names waiting for an assistive technology, given all at once when the first one starts.
class NomsEnAttente : public QAccessible::ActivationObserver
{
public:
    static NomsEnAttente &instance()
    {
        static NomsEnAttente noms;
        return noms;
    }

    void ajouter(QWidget *widget, const QString &nom, const QString &description)
    {
        // Left installed: Qt walks its observers by index as it calls them.
        if (!std::exchange(m_installe, true))
            QAccessible::installActivationObserver(this);
        m_attente.append({widget, nom, description});
    }

    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        const QList<Attente> attente = std::exchange(m_attente, {});
        for (const Attente &a : attente)
            if (a.widget)
                donner(a.widget, a.nom, a.description);
    }

    static void donner(QWidget *widget, const QString &nom, const QString &description)
    {
        widget->setAccessibleName(nom);
        if (!description.isEmpty())
            widget->setAccessibleDescription(description);
    }

private:
    struct Attente
    {
        QPointer<QWidget> widget;
        QString nom;
        QString description;
    };
    QList<Attente> m_attente;
    bool m_installe = false;
};

} // namespace

void NommerPourAccessibilite(QWidget *widget, const QString &nom, const QString &description)
{
    if (AnnoncesEcoutees())
        NomsEnAttente::donner(widget, nom, description);
    else
        NomsEnAttente::instance().ajouter(widget, nom, description);
}

void InstallerAccessibilite()
{
    static const bool installee = [] {
        QAccessible::installFactory(fabrique);
        return true;
    }();
    (void)installee;
}

namespace {

ObservateurAnnonces &observateur()
{
    static ObservateurAnnonces courant;
    return courant;
}

void annoncer(QObject *objet, QAccessible::Event type)
{
    if (!AnnoncesEcoutees())
        return;
    QAccessibleEvent evenement(objet, type);
    Annoncer(evenement);
}

} // namespace

bool AnnoncesEcoutees()
{
    return QAccessible::isActive() || observateur();
}

void Annoncer(QAccessibleEvent &evenement)
{
    if (observateur())
        observateur()(evenement);
    QAccessible::updateAccessibility(&evenement);
}

void AnnoncerNom(QObject *objet)
{
    annoncer(objet, QAccessible::NameChanged);
}

void AnnoncerDescription(QObject *objet)
{
    annoncer(objet, QAccessible::DescriptionChanged);
}

void ObserverAnnonces(ObservateurAnnonces nouveau)
{
    observateur() = std::move(nouveau);
}
