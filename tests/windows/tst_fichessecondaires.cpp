// What the formulas window and the about window share as secondary windows (TFicheSecondaire):
// each row of a table names the window it is run on.
#include "Formules.h"
#include "Propos.h"
#include "Support.h"

#include "TAsUrlLabel.h"
#include "TBarSeries.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

enum class Fiche { Formules, Propos };

// The test function owns the window it gets, so each row starts from a fresh one, destroyed when
// the row ends; the tests reach it through the base class the two share.
std::unique_ptr<TFicheSecondaire> Creer(Fiche fiche)
{
    if (fiche == Fiche::Formules)
        return std::make_unique<TFormuleForm>();
    return std::make_unique<TProposForm>();
}

void LignesDesDeuxFiches()
{
    QTest::addColumn<Fiche>("fiche");
    QTest::newRow("formulas window") << Fiche::Formules;
    QTest::newRow("about window") << Fiche::Propos;
}

} // namespace

// Lets the enum be stored in a QVariant, which addColumn() and QFETCH need. The macro specialises
// a global template, so it has to stand outside the namespace.
Q_DECLARE_METATYPE(Fiche)

class tst_FichesSecondaires : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fenetreSansTitre_data();
    void fenetreSansTitre();
    void clicDroitFerme_data();
    void clicDroitFerme();
    void button1ClickFerme_data() { LignesDesDeuxFiches(); }
    void button1ClickFerme();
    void rouverteAuMemeEndroit_data() { LignesDesDeuxFiches(); }
    void rouverteAuMemeEndroit();

private:
    QList<QUrl> m_ouvertes;
};

void tst_FichesSecondaires::init()
{
    m_ouvertes.clear();
    // Records each URL handed to the opener, so a test can tell whether a click followed a link.
    // init() runs before each row, so the list holds the URLs of one row.
    TAsUrlLabel::setOpener([this](const QUrl &url) { m_ouvertes.append(url); });
}

void tst_FichesSecondaires::cleanup()
{
    // The lambda set by init() captures this test object, so it is replaced before the object can
    // go away.
    TAsUrlLabel::setOpener({});
}

void tst_FichesSecondaires::fenetreSansTitre_data()
{
    QTest::addColumn<Fiche>("fiche");
    QTest::addColumn<QSize>("taille");
    // Counts QLabel descendants at any depth, subclasses of QLabel included, because
    // findChildren() searches the whole tree.
    QTest::addColumn<int>("etiquettes");
    QTest::newRow("formulas window") << Fiche::Formules << QSize(712, 506) << 20;
    QTest::newRow("about window") << Fiche::Propos << QSize(401, 236) << 5;
}

void tst_FichesSecondaires::fenetreSansTitre()
{
    QFETCH(Fiche, fiche);
    QFETCH(QSize, taille);
    QFETCH(int, etiquettes);
    const std::unique_ptr<TFicheSecondaire> f = Creer(fiche);
    QCOMPARE(f->size(), taille);
    // A minimum equal to the maximum leaves no other size to drag the window to.
    QCOMPARE(f->minimumSize(), taille);
    QCOMPARE(f->maximumSize(), taille);
    const Qt::WindowFlags flags = f->windowFlags();
    // The mask drops the hint bits and keeps the window type alone, so the comparison holds
    // whatever hints are set; those are checked one by one below.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint)); // the dialog border stays
    QVERIFY(f->isModal());
    QVERIFY(!f->isVisible());
    QCOMPARE(f->palette().color(QPalette::Window), f->palette().color(QPalette::Button));
    QCOMPARE(f->findChildren<QLabel *>().size(), etiquettes);
}

void tst_FichesSecondaires::clicDroitFerme_data()
{
    QTest::addColumn<Fiche>("fiche");
    QTest::addColumn<QString>("cible");
    QTest::newRow("formulas: on the background") << Fiche::Formules << QString();
    QTest::newRow("formulas: on a formula") << Fiche::Formules << QStringLiteral("Label16");
    QTest::newRow("formulas: on the chart") << Fiche::Formules << QStringLiteral("Chart1");
    QTest::newRow("formulas: on the banner") << Fiche::Formules << QStringLiteral("GradPan1");
    QTest::newRow("formulas: on the logo") << Fiche::Formules << QStringLiteral("Image1");
    QTest::newRow("about: on the background") << Fiche::Propos << QString();
    QTest::newRow("about: on the author's name") << Fiche::Propos << QStringLiteral("Label5");
    QTest::newRow("about: on the fading line") << Fiche::Propos << QStringLiteral("TextFader1");
    QTest::newRow("about: on the banner") << Fiche::Propos << QStringLiteral("GradPan1");
    QTest::newRow("about: on the logo") << Fiche::Propos << QStringLiteral("Image1");
    QTest::newRow("about: on the stripe") << Fiche::Propos << QStringLiteral("GradPan2");
}

void tst_FichesSecondaires::clicDroitFerme()
{
    QFETCH(Fiche, fiche);
    QFETCH(QString, cible);
    const std::unique_ptr<TFicheSecondaire> f = Creer(fiche);
    // Null on the about window's rows, which then skip both steps about bars.
    auto *formules = qobject_cast<TFormuleForm *>(f.get());
    // The bar goes in before the window is shown so that the last check means something: the count
    // stays 1 only if closing did not clear the series.
    if (formules)
        formules->BarSeries1->AddBar(400, QStringLiteral("BAZETT"), 0x008080);
    // An empty name aims at the window itself. Other names are looked up as object names at any
    // depth, and one that matches nothing gives null, which ends the test before the click.
    QWidget *widget = cible.isEmpty() ? f.get() : f->findChild<QWidget *>(cible);
    QVERIFY(widget);

    const Support::Ouverture ouverture = Support::OuvrirModal(*f, [widget] { Support::ClicDroit(widget); });
    QCOMPARE(ouverture.modal, f.get());
    // Had the right-click left the window open, OuvrirModal() would have closed it with 42 and
    // this comparison would fail.
    QCOMPARE(ouverture.resultat, int(QDialog::Rejected));
    QVERIFY(!f->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_ouvertes.isEmpty()); // a right-click opens no link
    // Hidden, not destroyed: the bars stay for the next showing.
    if (formules)
        QCOMPARE(formules->BarSeries1->Count(), 1);
}

void tst_FichesSecondaires::button1ClickFerme()
{
    QFETCH(Fiche, fiche);
    const std::unique_ptr<TFicheSecondaire> f = Creer(fiche);
    TFicheSecondaire *fenetre = f.get();
    // Calls the handler directly, so this row checks what the handler does and not how a button is
    // wired to it.
    const Support::Ouverture ouverture = Support::OuvrirModal(*f, [fenetre] { fenetre->Button1Click(); });
    QCOMPARE(ouverture.resultat, int(QDialog::Rejected));
    QVERIFY(!f->isVisible());
}

// Shows one window object three times: the first showing must be centred, the second must come
// back to the same place, and the third must respect a move made in between.
void tst_FichesSecondaires::rouverteAuMemeEndroit()
{
    QFETCH(Fiche, fiche);
    const std::unique_ptr<TFicheSecondaire> f = Creer(fiche);
    TFicheSecondaire *fenetre = f.get();
    const auto fermer = [fenetre] { fenetre->PopupMenu1Popup(); };
    const Support::Ouverture premiere = Support::OuvrirModal(*f, fermer);
    QCOMPARE(premiere.resultat, int(QDialog::Rejected));
    const QRect ecran = f->screen()->availableGeometry();
    // The window is hidden by now, so its frame is moved to the position noted while it was open.
    // pos() and frameGeometry() both include the frame, so the two agree.
    QRect cadre = f->frameGeometry();
    cadre.moveTopLeft(premiere.position);
    // QRect::center() rounds to whole pixels, hence the tolerance. manhattanLength() adds both
    // offsets: one pixel off on one axis gives 1 and passes, one pixel off on each axis gives 2
    // and fails.
    QVERIFY2((cadre.center() - ecran.center()).manhattanLength() <= 1,
             qPrintable(QStringLiteral("window at %1, %2").arg(premiere.position.x()).arg(premiere.position.y())));

    const Support::Ouverture seconde = Support::OuvrirModal(*f, fermer);
    QCOMPARE(seconde.resultat, int(QDialog::Rejected));
    QCOMPARE(seconde.position, premiere.position);

    // Only the first showing centres: a window put elsewhere is not brought back to the middle.
    const QPoint ailleurs = ecran.topLeft() + QPoint(10, 20);
    // Moved while hidden, to 10 pixels right and 20 down from the corner of the available area,
    // far enough from the middle for a second centring to show.
    f->move(ailleurs);
    const Support::Ouverture troisieme = Support::OuvrirModal(*f, fermer);
    QCOMPARE(troisieme.position, ailleurs);
}

// Supplies main() with a plain QApplication; the tests build the windows they need themselves.
QTEST_MAIN(tst_FichesSecondaires)
#include "tst_fichessecondaires.moc"
