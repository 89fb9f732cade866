// The program on a Wayland compositor (weston), through Qt's wayland platform plugin, driven by
// pointer and keys that reach it through the compositor: what the compositor is told and shows
// of the main window, the secondary windows, the dialogs and the combo list, and a report
// printed from there on a private CUPS queue.
#include "BureauWayland.h"
#include "CupsPrive.h"
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "Formules.h"
#include "Korvelin.h"
#include "Principal.h"
#include "Propos.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TXiButton.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

constexpr int kDelaiMs = 10000;
// Share of a window's pixels that must be on the compositor's screenshot as the window painted
// them: a hover look or a blinking caret may differ, a caption bar or a misplaced copy may not.
constexpr double kRessemblanceMinimale = 0.98;

// The compositor knows a window by its title: the main window's, as the program sets it.
QString TitrePrincipal()
{
    return Form1->windowTitle();
}

// What the protocol log says of the last top-level window whose title starts with `titre`.
struct Toplevel {
    QString toplevel;      // "xdg_toplevel@15"
    QString surface;       // its "xdg_surface@14"
    QString parent;        // the toplevel it was made transient for, or empty
    QSize geometrie;       // its last window geometry, the size the compositor shows
};

std::optional<Toplevel> Chercher(const QStringList &lignes, const QString &titre)
{
    static const QRegularExpression creation(QStringLiteral("rq (xdg_surface@\\d+)\\.get_toplevel\\(new id (xdg_toplevel@\\d+)\\)"));
    static const QRegularExpression nom(QStringLiteral("rq (xdg_toplevel@\\d+)\\.set_title\\(\"(.*)\"\\)"));
    std::optional<Toplevel> trouve;
    QMap<QString, QString> surfaces; // toplevel -> surface, as created
    for (const QString &ligne : lignes) {
        if (const auto m = creation.match(ligne); m.hasMatch())
            surfaces[m.captured(2)] = m.captured(1);
        else if (const auto n = nom.match(ligne); n.hasMatch() && n.captured(2).startsWith(titre))
            trouve = Toplevel{n.captured(1), surfaces.value(n.captured(1)), {}, {}};
    }
    if (!trouve)
        return trouve;
    // The messages after its creation; an id is reused once destroyed, so they stop there.
    bool apres = false;
    for (const QString &ligne : lignes) {
        if (ligne.contains(QStringLiteral("get_toplevel(new id %1)").arg(trouve->toplevel))) {
            apres = true;
            *trouve = Toplevel{trouve->toplevel, trouve->surface, {}, {}};
            continue;
        }
        if (!apres)
            continue;
        if (ligne.contains(trouve->toplevel + QStringLiteral(".destroy()")))
            apres = false;
        static const QRegularExpression parent(QStringLiteral("\\.set_parent\\((xdg_toplevel@\\d+|nil)\\)"));
        static const QRegularExpression geometrie(QStringLiteral("\\.set_window_geometry\\(-?\\d+, -?\\d+, (\\d+), (\\d+)\\)"));
        if (ligne.contains(QStringLiteral("rq %1.set_parent(").arg(trouve->toplevel)))
            trouve->parent = parent.match(ligne).captured(1);
        if (ligne.contains(QStringLiteral("rq %1.set_window_geometry(").arg(trouve->surface))) {
            const auto m = geometrie.match(ligne);
            trouve->geometrie = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        }
    }
    return trouve;
}

// Looks the window up anew in `lignes`: true once the compositor shows it at a size.
bool Montree(std::optional<Toplevel> &fenetre, const QStringList &lignes, const QString &titre)
{
    fenetre = Chercher(lignes, titre);
    return fenetre.has_value() && fenetre->geometrie.isValid();
}

// Where the window's own painting `fenetre` stands on the compositor's screenshot `ecran`, its
// top-left corner searched within `region` (the whole screen by default): the first place where
// a grid of its pixels, outside `exclus`, matches. Empty when it is nowhere.
std::optional<QPoint> Trouver(const QImage &ecran, const QImage &fenetre, const QList<QRect> &exclus = {},
                              QRect region = {})
{
    QList<QPoint> points;
    const int pasY = std::max(1, fenetre.height() / 12), pasX = std::max(1, fenetre.width() / 12);
    for (int y = 2; y < fenetre.height() - 2; y += pasY)
        for (int x = 2; x < fenetre.width() - 2; x += pasX) {
            const QPoint p(x, y);
            if (std::none_of(exclus.cbegin(), exclus.cend(), [&](const QRect &r) { return r.contains(p); }))
                points << p;
        }
    const QRect coins(0, 0, ecran.width() - fenetre.width() + 1, ecran.height() - fenetre.height() + 1);
    region = region.isNull() ? coins : region.intersected(coins);
    QList<QRgb> attendus;
    for (const QPoint &p : points)
        attendus << fenetre.pixel(p);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            bool egal = true;
            for (qsizetype i = 0; egal && i < points.size(); ++i)
                egal = reinterpret_cast<const QRgb *>(ecran.constScanLine(y + points[i].y()))[x + points[i].x()] == attendus[i];
            if (egal)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// Share of the window's pixels, outside `exclus`, that the screenshot shows at `place`.
double Ressemblance(const QImage &ecran, const QImage &fenetre, QPoint place, const QList<QRect> &exclus = {})
{
    int egaux = 0, comptes = 0;
    for (int y = 0; y < fenetre.height(); ++y)
        for (int x = 0; x < fenetre.width(); ++x) {
            const QPoint p(x, y);
            if (std::any_of(exclus.cbegin(), exclus.cend(), [&](const QRect &r) { return r.contains(p); }))
                continue;
            ++comptes;
            egaux += ecran.valid(place + p) && ecran.pixel(place + p) == fenetre.pixel(p);
        }
    return comptes ? double(egaux) / comptes : 0.0;
}

QImage Peinture(QWidget &fenetre)
{
    return fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_BureauWayland : public QObject
{
    Q_OBJECT
public:
    explicit tst_BureauWayland(BureauWayland &bureau)
        : m_bureau(bureau)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fenetrePrincipaleSansBarreASaTaille();
    void fenetresSecondairesSurLaPrincipale_data();
    void fenetresSecondairesSurLaPrincipale();
    void listeDuSexeSousLeChamp();
    void toucheEntreeEtClicDroit();
    void imprimerJusquALaFile();
    void programmeDemarreSurWaylandSansX();

private:
    // The main window's place on the compositor's output, found on a fresh screenshot.
    std::optional<QPoint> placePrincipale();
    // Brings the pointer over `cible`, at `point` of it (its centre by default), `origine` being
    // where its window stands on the output, until the program has seen the pointer enter it;
    // then clicks there. False when the pointer never reached it.
    bool cliquerSur(QWidget *cible, QPoint origine, int bouton = 1, std::optional<QPoint> point = {});

    BureauWayland &m_bureau;
    CupsPrive m_cups;
    QList<QRect> m_animees; // the main window's wave strip, which moves between two pictures
};

void tst_BureauWayland::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    m_animees = {QRect(0, 488, 792, 18)};
    // The user's first click on the window's background, where a left click does nothing,
    // gives it the keyboard, as on a desktop.
    const std::optional<QPoint> place = placePrincipale();
    QVERIFY2(place, "the main window is not on the compositor's screen");
    QVERIFY(cliquerSur(Form1, *place, 1, QPoint(150, 480)));
    QTRY_VERIFY_WITH_TIMEOUT(Form1->isActiveWindow(), kDelaiMs);
}

void tst_BureauWayland::cleanupTestCase()
{
    DetruireLesFiches();
    m_cups.arreter();
}

std::optional<QPoint> tst_BureauWayland::placePrincipale()
{
    m_bureau.ecarterPointeur();
    QDeadlineTimer fin(kDelaiMs);
    std::optional<QPoint> place;
    while (!(place = Trouver(m_bureau.capture(), Peinture(*Form1), m_animees)) && !fin.hasExpired())
        QTest::qWait(100); // the compositor shows the last picture the window committed
    return place;
}

bool tst_BureauWayland::cliquerSur(QWidget *cible, QPoint origine, int bouton, std::optional<QPoint> point)
{
    const QPoint dansLaFenetre = cible->mapTo(cible->window(), point.value_or(cible->rect().center()));
    const QPoint ecran = origine + dansLaFenetre;
    // The compositor may take a first move for the pointer's arrival only: move again, one pixel
    // aside, until the program knows the pointer is over the target.
    for (int essai = 0; essai < 5; ++essai) {
        if (!m_bureau.deplacer(ecran.x() + essai % 2, ecran.y()))
            return false;
        if (QTest::qWaitFor([cible] { return cible->underMouse(); }, 1000))
            return m_bureau.cliquer(bouton);
    }
    return false;
}

void tst_BureauWayland::fenetrePrincipaleSansBarreASaTaille()
{
    // The compositor is told a window of the client size: no caption bar drawn by Qt around it.
    std::optional<Toplevel> principal;
    QTRY_VERIFY_WITH_TIMEOUT(Montree(principal, m_bureau.lignesDepuis(0), TitrePrincipal()),
                             kDelaiMs);
    QCOMPARE(principal->geometrie, QSize(792, 566));
    QCOMPARE(principal->parent, QString());

    // And it shows the window as painted, whole, with nothing of a frame over its edges.
    const std::optional<QPoint> trouvee = placePrincipale();
    QVERIFY2(trouvee, "the main window is not on the compositor's screen");
    const QPoint place = *trouvee;
    const QImage ecran = m_bureau.capture();
    const double ressemblance = Ressemblance(ecran, Peinture(*Form1), place, m_animees);
    qInfo("main window at %d, %d of the output; %.2f %% of its pixels as painted", place.x(), place.y(),
          100 * ressemblance);
    QVERIFY(ressemblance > kRessemblanceMinimale);
}

void tst_BureauWayland::fenetresSecondairesSurLaPrincipale_data()
{
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<QSize>("taille");
    QTest::newRow("Formules") << QStringLiteral("XiButton6") << QSize(712, 506);
    QTest::newRow("A propos") << QStringLiteral("XiButton7") << QSize(401, 236);
}

void tst_BureauWayland::fenetresSecondairesSurLaPrincipale()
{
    QFETCH(QString, bouton);
    QFETCH(QSize, taille);
    const std::optional<QPoint> trouvee = placePrincipale();
    QVERIFY2(trouvee, "the main window is not on the compositor's screen");
    const QPoint principale = *trouvee;
    const qsizetype debut = m_bureau.journal().size();
    auto *xiButton = Form1->findChild<QWidget *>(bouton);
    QVERIFY(xiButton);

    bool vue = false;
    Support::SurProchainModal([&](QWidget *modal) {
        // A failed check leaves the lambda: the window is closed all the same.
        const auto fermer = qScopeGuard([modal] { if (modal->isVisible()) static_cast<QDialog *>(modal)->reject(); });
        QCOMPARE(modal->size(), taille);
        const QString titre = modal->windowTitle();
        // Transient for the main window, so the compositor opens it over it, at its client size.
        std::optional<Toplevel> fiche;
        std::optional<Toplevel> principal;
        QTRY_VERIFY_WITH_TIMEOUT((fiche = Chercher(m_bureau.lignesDepuis(debut), titre)).has_value()
                                     && fiche->geometrie.isValid(),
                                 kDelaiMs);
        principal = Chercher(m_bureau.lignesDepuis(0), TitrePrincipal());
        QVERIFY(principal);
        QCOMPARE(fiche->parent, principal->toplevel);
        QCOMPARE(fiche->geometrie, taille);

        // On the screen, over the main window.
        m_bureau.ecarterPointeur();
        const QList<QRect> fondu = {QRect(20, 130, 361, 35)}; // the about window's fading line
        std::optional<QPoint> place;
        QTRY_VERIFY_WITH_TIMEOUT((place = Trouver(m_bureau.capture(), Peinture(*modal), fondu)).has_value(), kDelaiMs);
        // weston puts a transient window where it likes, above its parent: whole on the screen.
        qInfo("%s at %d, %d; the main window at %d, %d", qPrintable(titre), place->x(), place->y(), principale.x(),
              principale.y());
        QVERIFY(Ressemblance(m_bureau.capture(), Peinture(*modal), *place, fondu) > kRessemblanceMinimale);

        // A right-click through the compositor closes it.
        QVERIFY(cliquerSur(modal, *place, 3, QPoint(taille.width() / 2, taille.height() - 20)));
        QTRY_VERIFY_WITH_TIMEOUT(!modal->isVisible(), kDelaiMs);
        vue = true;
    }, kDelaiMs);
    // A click of the main window's button, through the compositor.
    QVERIFY(cliquerSur(xiButton, principale));
    QTRY_VERIFY_WITH_TIMEOUT(vue, kDelaiMs);
}

void tst_BureauWayland::listeDuSexeSousLeChamp()
{
    const std::optional<QPoint> trouvee = placePrincipale();
    QVERIFY2(trouvee, "the main window is not on the compositor's screen");
    const QPoint principale = *trouvee;
    const qsizetype debut = m_bureau.journal().size();
    QCOMPARE(Form1->COMBOSEX->currentIndex(), 0);
    QVERIFY(cliquerSur(Form1->COMBOSEX, principale));
    QAbstractItemView *liste = Form1->COMBOSEX->view();
    QTRY_VERIFY_WITH_TIMEOUT(liste->window()->isVisible(), kDelaiMs);

    // A popup of the main window's surface, anchored in it under the field (or over it, where
    // the list holds the current item), which the compositor places from the main window.
    QString popup;
    QTRY_VERIFY_WITH_TIMEOUT(!(popup = m_bureau.lignesDepuis(debut).filter(QStringLiteral(".get_popup(")).join(u'\n')).isEmpty(),
                             kDelaiMs);
    const std::optional<Toplevel> principal = Chercher(m_bureau.lignesDepuis(0), TitrePrincipal());
    QVERIFY(principal);
    QVERIFY2(popup.contains(principal->surface), qPrintable(popup));

    // On the screen: its left edge on the field's, from over the field to just under it.
    m_bureau.ecarterPointeur();
    const QPoint champ = principale + Form1->COMBOSEX->mapTo(Form1, QPoint(0, 0));
    const QRect attendu(champ.x() - 2, champ.y() - liste->window()->height(), 5,
                        liste->window()->height() + Form1->COMBOSEX->height() + 3);
    std::optional<QPoint> place;
    QTRY_VERIFY_WITH_TIMEOUT((place = Trouver(m_bureau.capture(), Peinture(*liste->window()), {}, attendu)).has_value(),
                             kDelaiMs);
    qInfo("list at %d, %d; the field at %d, %d", place->x(), place->y(), champ.x(), champ.y());

    // Keys through the compositor choose the other item; the window computes with it.
    QVERIFY(m_bureau.taper(QStringLiteral("Down")));
    QVERIFY(m_bureau.taper(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(Form1->COMBOSEX->currentIndex(), 1, kDelaiMs);
    QVERIFY(!liste->window()->isVisible());
    Form1->COMBOSEX->setCurrentIndex(0);
    Form1->XiButton5Click();
}

void tst_BureauWayland::toucheEntreeEtClicDroit()
{
    const std::optional<QPoint> trouvee = placePrincipale();
    QVERIFY2(trouvee, "the main window is not on the compositor's screen");
    const QPoint principale = *trouvee;
    // Enter on Valider, the key reaching the program through the compositor, computes anew.
    const QString avant = Form1->EDITBAZETT->Text();
    Form1->EDITFREQUENCE->setText(QStringLiteral("80"));
    QCOMPARE(Form1->EDITBAZETT->Text(), avant); // the heart rate alone does not compute
    Form1->XiButton5->setFocus();
    QVERIFY(m_bureau.taper(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(Form1->EDITBAZETT->Text() != avant, kDelaiMs);

    // A right-click on the window's background asks whether to quit, in a dialog transient for
    // the main window; "&Non" keeps the program running.
    const qsizetype debut = m_bureau.journal().size();
    bool demande = false;
    Support::SurProchainModal([&](QWidget *modal) {
        const auto fermer = qScopeGuard([modal] { if (modal->isVisible()) static_cast<QDialog *>(modal)->reject(); });
        std::optional<Toplevel> question;
        QTRY_VERIFY_WITH_TIMEOUT(Montree(question, m_bureau.lignesDepuis(debut), modal->windowTitle()),
                                 kDelaiMs);
        QCOMPARE(question->parent, Chercher(m_bureau.lignesDepuis(0), TitrePrincipal())->toplevel);
        QVERIFY(Support::CliquerBouton(modal, QStringLiteral("&Non")));
        demande = true;
    }, kDelaiMs);
    QVERIFY(cliquerSur(Form1, principale, 3, QPoint(150, 480))); // below the labels
    QTRY_VERIFY_WITH_TIMEOUT(demande, kDelaiMs);
    QVERIFY(Form1->isVisible());
    Form1->EDITFREQUENCE->setText(QStringLiteral("65"));
    Form1->XiButton5Click();
}

void tst_BureauWayland::imprimerJusquALaFile()
{
    const std::optional<QPoint> trouvee = placePrincipale();
    QVERIFY2(trouvee, "the main window is not on the compositor's screen");
    const QPoint principale = *trouvee;
    bool confirme = false;
    Support::SurProchainModal([&](QWidget *modal) {
        confirme = Support::CliquerBouton(modal, QStringLiteral("&Oui"));
    }, kDelaiMs);
    QVERIFY(cliquerSur(Form1->XiButton1, principale));
    QTRY_VERIFY_WITH_TIMEOUT(confirme, kDelaiMs);
    const QString page = m_cups.attendreTravail();
    QVERIFY(!page.isEmpty());
    QCOMPARE(PagesPdf(page), 1);
    QVERIFY(TrouverTexte(MotsPdf(page), Form1->EditNOM->Text()).has_value()); // the page of this window
}

void tst_BureauWayland::programmeDemarreSurWaylandSansX()
{
    // A Wayland session as a physician's desktop has it: WAYLAND_DISPLAY, no DISPLAY, and no
    // platform asked for. The program opens on the compositor and ends after its first paint.
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environnement.remove(QStringLiteral("DISPLAY"));
    environnement.insert(QStringLiteral("KORVELIN_QUITTER_APRES_PEINTURE"), QStringLiteral("1"));
    QCOMPARE(environnement.value(QStringLiteral("WAYLAND_DISPLAY")), m_bureau.prise());
    const qsizetype debut = m_bureau.journal().size();
    QProcess programme;
    programme.setProcessEnvironment(environnement);
    programme.start(QStringLiteral(KORVELIN_PROGRAMME), QStringList());
    QVERIFY(programme.waitForFinished(kDelaiMs * 2));
    QCOMPARE(programme.exitStatus(), QProcess::NormalExit);
    QVERIFY2(programme.exitCode() == 0, programme.readAllStandardError().constData());
    std::optional<Toplevel> fenetre;
    QTRY_VERIFY_WITH_TIMEOUT((fenetre = Chercher(m_bureau.lignesDepuis(debut), TitrePrincipal())).has_value(), kDelaiMs);
    QCOMPARE(fenetre->geometrie, QSize(792, 566));
}

KORVELIN_BUREAU_WAYLAND_MAIN(TApplication, tst_BureauWayland)
#include "tst_bureauwayland.moc"
