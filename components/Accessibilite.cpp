#include "Accessibilite.h"

#if KORVELIN_SUIVI_BUS
#include "SuiviLecteurEcran.h"
#endif
#include "TAsUrlLabel.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TTextFader.h"
#include "TWavePanel.h"
#include "TXiButton.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <limits>

QString NomOuTexte(const QWidget *widget, const QString &propre)
{
    const QString donne = widget->accessibleName();
    return donne.isEmpty() ? propre : donne;
}

namespace {

// The desktop's word, when the program follows it (PreparerAccessibilite).
bool &suiviDemande()
{
    static bool demande = false;
    return demande;
}

#if KORVELIN_SUIVI_BUS
QPointer<SuiviLecteurEcran> &suivi()
{
    static QPointer<SuiviLecteurEcran> courant;
    return courant;
}
#endif

// An assistive technology said active by the desktop (DeclarerTechnologieActive).
bool &declaree()
{
    static bool active = false;
    return active;
}

constexpr char kProprieteUnite[] = "korvelinUniteLue";
constexpr char kProprieteRaccourci[] = "korvelinRaccourciLu";
constexpr char kNomAnnonce[] = "korvelinAnnonce";

// The label of the unit given to the field by UniteLue(), null when it has none.
QLabel *uniteDe(const QWidget *champ)
{
    return qobject_cast<QLabel *>(champ->property(kProprieteUnite).value<QObject *>());
}

QString texteUnite(const QWidget *champ)
{
    const QLabel *unite = uniteDe(champ);
    return unite ? unite->text().trimmed() : QString();
}

// A single line of text read by offsets. Qt's own reading of a line edit gives the line one
// character short when the caret stands at its end (as after a select-all): a screen reader then
// speaks "408,7" for 408,75. Here a line, a sentence or a paragraph is always the whole text.
class LigneTexte : public QAccessibleTextInterface
{
public:
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *debut, int *fin) const override
    {
        const QString tout = texteLu();
        switch (type) {
        case QAccessible::LineBoundary:
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::NoBoundary:
            if (offset < 0 || offset > tout.size()) {
                *debut = *fin = -1;
                return {};
            }
            *debut = 0;
            *fin = int(tout.size());
            return tout;
        default:
            return QAccessibleTextInterface::textAtOffset(offset, type, debut, fin);
        }
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *debut, int *fin) const override
    {
        if (uneLigne(type)) {
            *debut = *fin = -1;
            return {};
        }
        return QAccessibleTextInterface::textBeforeOffset(offset, type, debut, fin);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *debut, int *fin) const override
    {
        if (uneLigne(type)) {
            *debut = *fin = -1;
            return {};
        }
        return QAccessibleTextInterface::textAfterOffset(offset, type, debut, fin);
    }
    QString text(int debut, int fin) const override
    {
        const QString tout = texteLu();
        if (fin < 0 || fin > tout.size())
            fin = int(tout.size());
        debut = std::clamp(debut, 0, fin);
        return tout.mid(debut, fin - debut);
    }
    int characterCount() const override { return int(texteLu().size()); }
    // One run of no attributes over the whole line. Qt's line edit gives an empty run at each
    // offset: Orca, joining the runs, then ends the line one character early.
    QString attributes(int offset, int *debut, int *fin) const override
    {
        const int longueur = characterCount();
        if (offset < 0 || offset > longueur) {
            *debut = *fin = -1;
            return {};
        }
        *debut = 0;
        *fin = longueur;
        return {};
    }

protected:
    virtual QString texteLu() const = 0;

private:
    static bool uneLigne(QAccessible::TextBoundaryType type)
    {
        return type == QAccessible::LineBoundary || type == QAccessible::SentenceBoundary
               || type == QAccessible::ParagraphBoundary || type == QAccessible::NoBoundary;
    }
};

// A text that cannot be selected or moved in: the spin fields' value with its unit, the sex chosen.
class TexteFixe : public LigneTexte
{
public:
    void selection(int, int *debut, int *fin) const override { *debut = *fin = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
};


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
class SpinAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public TexteFixe
{
public:
    // `objet` is the spin field itself, or its text part, which takes the focus for it: the text
    // part then stands for the field, so that a screen reader following the focus finds the spin
    // box, its name, labels and value, not an anonymous line.
    SpinAccessible(QWidget *objet, TFlatSpinEditInteger *spin)
        : QAccessibleWidget(objet, QAccessible::SpinBox)
        , m_spin(spin)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        // The value as a screen reader speaks it on focus and on each change: with its unit.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(spin()->parentWidget() ? spin()->parentWidget() : spin());
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        if (object() == spin())
            return QAccessibleWidget::relations(match);
        QAccessibleInterface *champ = QAccessible::queryAccessibleInterface(spin());
        return champ ? champ->relations(match) : QAccessibleWidget::relations(match);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = spin()->editor()->focusPolicy() != Qt::NoFocus || !raccourci().isEmpty();
        s.focused = spin()->editor()->hasFocus();
        return s;
    }

    QRect rect() const override
    {
        const QWidget *w = spin();
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            return spin()->Text();
        case QAccessible::Accelerator:
            return raccourci();
        case QAccessible::Name:
            // The text part speaks through its label relation alone: Orca would say the label,
            // then the name that repeats it ("Fréquence cardiaque Fréquence cardiaque, bats/min").
            return object() == spin() ? NomOuTexte(spin(), QString()) : QString();
        case QAccessible::Description:
            return spin()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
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
        else if (action == setFocusAction())
            spin()->editor()->setFocus(Qt::ShortcutFocusReason);
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == setFocusAction() && !raccourci().isEmpty())
            return {raccourci()};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

protected:
    QString texteLu() const override
    {
        const QString unite = texteUnite(spin());
        return unite.isEmpty() ? spin()->Text() : spin()->Text() + u' ' + unite;
    }

private:
    TFlatSpinEditInteger *spin() const { return m_spin; }
    QString raccourci() const { return spin()->property(kProprieteRaccourci).toString(); }
    bool borne() const { return spin()->MinValue() != spin()->MaxValue(); }

    QPointer<TFlatSpinEditInteger> m_spin;
};

// A flat field: a line of text, editable unless read-only, read whole.
class EditAccessible : public QAccessibleWidget, public LigneTexte, public QAccessibleEditableTextInterface
{
public:
    explicit EditAccessible(TFlatEdit *champ)
        : QAccessibleWidget(champ, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return champ()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &texte) override
    {
        if (t == QAccessible::Value && !champ()->isReadOnly())
            champ()->setText(texte);
        else
            QAccessibleWidget::setText(t, texte);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = champ()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    void selection(int index, int *debut, int *fin) const override
    {
        *debut = *fin = 0;
        if (index != 0 || !champ()->hasSelectedText())
            return;
        *debut = champ()->selectionStart();
        *fin = *debut + champ()->selectionLength();
    }
    int selectionCount() const override { return champ()->hasSelectedText() ? 1 : 0; }
    void addSelection(int debut, int fin) override { setSelection(0, debut, fin); }
    void removeSelection(int) override { champ()->deselect(); }
    void setSelection(int, int debut, int fin) override { champ()->setSelection(debut, fin - debut); }
    int cursorPosition() const override { return champ()->cursorPosition(); }
    void setCursorPosition(int position) override { champ()->setCursorPosition(position); }
    QRect characterRect(int offset) const override
    {
        const QString tout = texteLu();
        if (offset < 0 || offset >= tout.size())
            return {};
        const QFontMetrics mesure = champ()->fontMetrics();
        const QRect contenu = champ()->contentsRect();
        const int x = contenu.x() + mesure.horizontalAdvance(tout.left(offset));
        const QRect cadre(x, contenu.y() + (contenu.height() - mesure.height()) / 2,
                          mesure.horizontalAdvance(tout.at(offset)), mesure.height());
        return QRect(champ()->mapToGlobal(cadre.topLeft()), cadre.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return champ()->cursorPositionAt(champ()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int fin) override { champ()->setCursorPosition(fin); }

    void deleteText(int debut, int fin) override { replaceText(debut, fin, QString()); }
    void insertText(int offset, const QString &texte) override { replaceText(offset, offset, texte); }
    void replaceText(int debut, int fin, const QString &texte) override
    {
        if (champ()->isReadOnly())
            return;
        QString tout = champ()->text();
        debut = std::clamp(debut, 0, int(tout.size()));
        fin = std::clamp(fin, debut, int(tout.size()));
        champ()->setText(tout.replace(debut, fin - debut, texte));
    }

protected:
    QString texteLu() const override { return champ()->text(); }

private:
    TFlatEdit *champ() const { return static_cast<TFlatEdit *>(object()); }
};

// The sex list: a combo box whose text is the item chosen, which a screen reader speaks as its
// value on focus.
class ComboAccessible : public QAccessibleWidget, public TexteFixe
{
public:
    explicit ComboAccessible(TFlatComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return NomOuTexte(widget(), combo()->currentText());
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.hasPopup = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

protected:
    QString texteLu() const override { return combo()->currentText(); }

private:
    TFlatComboBox *combo() const { return static_cast<TFlatComboBox *>(object()); }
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

    // The text part of a spin field, which stands for the field while it has the focus, has the
    // field's place: a screen reader takes an object without a place for a destroyed one.
    int indexOfChild(const QAccessibleInterface *enfant) const override
    {
        if (enfant && enfant->object())
            if (auto *spin = qobject_cast<TFlatSpinEditInteger *>(enfant->object()->parent());
                spin && spin->editor() == enfant->object())
                return QAccessibleWidget::indexOfChild(QAccessible::queryAccessibleInterface(spin));
        return QAccessibleWidget::indexOfChild(enfant);
    }
};

// A message for the screen reader (AnnoncerMessage): a notification named by its text, which Orca
// speaks each time it starts showing.
class AnnonceAccessible : public QAccessibleWidget
{
public:
    explicit AnnonceAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.focusable = false;
        return s;
    }
};

QAccessibleInterface *fabrique(const QString &classe, QObject *objet)
{
    if (!objet || !objet->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(objet);
    if (classe == QLatin1String("TXiButton"))
        return new XiButtonAccessible(static_cast<TXiButton *>(widget));
    if (classe == QLatin1String("TFlatSpinEditInteger")) {
        auto *spin = static_cast<TFlatSpinEditInteger *>(widget);
        return new SpinAccessible(spin, spin);
    }
    if (classe == QLatin1String("TFlatEdit")) {
        if (auto *spin = qobject_cast<TFlatSpinEditInteger *>(widget->parentWidget()); spin && spin->editor() == widget)
            return new SpinAccessible(widget, spin);
        return new EditAccessible(static_cast<TFlatEdit *>(widget));
    }
    if (classe == QLatin1String("TFlatComboBox"))
        return new ComboAccessible(static_cast<TFlatComboBox *>(widget));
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
    if (classe == QLatin1String("QWidget") && widget->objectName() == QLatin1String(kNomAnnonce))
        return new AnnonceAccessible(widget);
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
        installer();
        m_attente.append({widget, nom, description});
    }

    void ajouterAction(QObject *contexte, std::function<void()> action)
    {
        installer();
        m_actions.append({contexte, std::move(action)});
    }

    // Qt's word, unless the program follows the desktop's itself (SuivreLecteurEcran).
    void accessibilityActiveChanged(bool active) override
    {
        if (!suiviDemande())
            activer(active);
    }

    void activer(bool active)
    {
        if (!active)
            return;
        const QList<Attente> attente = std::exchange(m_attente, {});
        for (const Attente &a : attente)
            if (a.widget)
                donner(a.widget, a.nom, a.description);
        const QList<Action> actions = std::exchange(m_actions, {});
        for (const Action &a : actions)
            if (a.contexte)
                a.action();
    }

    static void donner(QWidget *widget, const QString &nom, const QString &description)
    {
        widget->setAccessibleName(nom);
        if (!description.isEmpty())
            widget->setAccessibleDescription(description);
    }

private:
    void installer()
    {
        // Left installed: Qt walks its observers by index as it calls them.
        if (!std::exchange(m_installe, true))
            QAccessible::installActivationObserver(this);
    }

    struct Attente
    {
        QPointer<QWidget> widget;
        QString nom;
        QString description;
    };
    struct Action
    {
        QPointer<QObject> contexte;
        std::function<void()> action;
    };
    QList<Attente> m_attente;
    QList<Action> m_actions;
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

void UniteLue(QWidget *champ, QLabel *unite)
{
    champ->setProperty(kProprieteUnite, QVariant::fromValue<QObject *>(unite));
}

void RaccourciLu(QWidget *champ, const QKeySequence &touches)
{
    champ->setProperty(kProprieteRaccourci, touches.toString(QKeySequence::NativeText));
}

void QuandAccessibiliteActive(QObject *contexte, std::function<void()> action)
{
    if (TechnologieActive())
        action();
    else
        NomsEnAttente::instance().ajouterAction(contexte, std::move(action));
}

void AnnoncerMessage(QWidget *fenetre, const QString &message)
{
    if (!AnnoncesEcoutees() || !fenetre)
        return;
    auto *annonce = fenetre->findChild<QWidget *>(QLatin1String(kNomAnnonce), Qt::FindDirectChildrenOnly);
    if (!annonce) {
        // One pixel in the corner, under every other widget, painting nothing.
        annonce = new QWidget(fenetre);
        annonce->setObjectName(QLatin1String(kNomAnnonce));
        annonce->setGeometry(0, 0, 1, 1);
        annonce->setAttribute(Qt::WA_TransparentForMouseEvents);
        annonce->setFocusPolicy(Qt::NoFocus);
        annonce->lower();
    }
    // Orca speaks a notification as it starts showing: hidden first when it is shown already.
    annonce->hide();
    annonce->setAccessibleName(message);
    annonce->show();
}

void InstallerAccessibilite()
{
    static const bool installee = [] {
        QAccessible::installFactory(fabrique);
#if KORVELIN_SUIVI_BUS
        if (suiviDemande())
            suivi() = new SuiviLecteurEcran(DeclarerTechnologieActive, qApp);
#endif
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

bool TechnologieActive()
{
    if (declaree())
        return true;
    return !suiviDemande() && QAccessible::isActive();
}

void DeclarerTechnologieActive(bool active)
{
    if (active == declaree())
        return;
    declaree() = active;
    NomsEnAttente::instance().activer(active);
}

bool AnnoncesEcoutees()
{
    return TechnologieActive() || observateur();
}

void PreparerAccessibilite()
{
#if !KORVELIN_SUIVI_BUS
    // Without the desktop's accessibility bus (Windows), Qt's own bridge answers a screen reader
    // whenever it comes: nothing to follow.
    return;
#endif
    // A choice made outside keeps Qt's own meaning.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return;
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    suiviDemande() = true;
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
