#pragma once

#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QDialog;

namespace Support {

// Numbers and dates in the French regional settings the tests' expected texts are written in:
// LANG=fr_FR.UTF-8, with nothing in the environment overriding it. Called before the
// application is made.
void ReglagesRegionauxFrancais();

// Runs `action` on the next modal widget that appears (a dialog opened by the
// code under test), polling from the event loop so the test never blocks.
// Gives up after `delaiMs` so a missed dialog fails the test instead of hanging it.
void SurProchainModal(std::function<void(QWidget *)> action, int delaiMs = 5000);

// The same for the next modal widget that `accepte` takes, passing by others (the question that
// opens a file dialog, for instance).
void SurProchainModalSi(std::function<bool(QWidget *)> accepte, std::function<void(QWidget *)> action,
                        int delaiMs = 5000);

// The same for the next modal widget of the class T.
template <class T>
void SurProchainModalDe(std::function<void(T *)> action, int delaiMs = 5000)
{
    SurProchainModalSi([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                       [action](QWidget *w) { action(qobject_cast<T *>(w)); }, delaiMs);
}

// Clicks the push button captioned `libelle` ("&Oui", "&Non") of `modal`; false, with a warning,
// when it has none.
bool CliquerBouton(QWidget *modal, const QString &libelle);

// Clicks the button captioned `libelle` of the next modal widget that appears.
void RepondreAuProchainModal(const QString &libelle, int delaiMs = 5000);

// Presses one key in the next modal widget.
void TaperDansProchainModal(int touche);

// Sends a right-click context-menu request to the middle of `cible`.
void ClicDroit(QWidget *cible);

// Notes the arrival of a press of `touche` anywhere in the application, from its creation on. Real
// input comes in the order it was typed: once a key typed after other input has arrived, that
// input has been handled (a wait on a condition, not on a delay).
class ArriveeDeTouche : public QObject
{
public:
    explicit ArriveeDeTouche(int touche);
    bool eventFilter(QObject *, QEvent *event) override;
    bool arrivee = false;

private:
    int m_touche;
};

// exec()'s result when the test itself had to close a window its action left open.
inline constexpr int kLaisseeOuverte = 42;

struct Ouverture
{
    int resultat = -1;
    QWidget *modal = nullptr; // the modal widget seen while the window was open
    QPoint position;          // where the window stood while open
};

// Opens the dialog with exec(), runs `action` inside its modal loop and reports how the loop ended.
Ouverture OuvrirModal(QDialog &fenetre, const std::function<void()> &action);

} // namespace Support
