// What an assistive technology reads of each painted widget, asked in process through
// QAccessible::queryAccessibleInterface, and the changes it is told of.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "Accessibilite.h"
#include "TAsUrlLabel.h"
#include "TBarSeries.h"
#include "TChart.h"
#include "TFlatSpinEditInteger.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TTextFader.h"
#include "TWavePanel.h"
#include "TXiButton.h"

namespace {

// Builds each widget in a small window, changes it, and compares what its accessible interface
// then answers. Announcements take a second path: the widgets' events reach the observer function,
// which appends them to one shared list, and the cases count entries by widget and event type. The
// interfaces, the observer and the chart's mark formatter are installed once for the whole run,
// and the list is emptied before each case. A case that removes the observer puts it back, because
// later cases count through it.
struct Evenement
{
    // Kept only to compare addresses; nothing here dereferences it, so an entry may outlast its
    // widget.
    QObject *objet;
    QAccessible::Event type;
};

// The announcements the widgets make, watched without an accessibility bus.
QList<Evenement> g_evenements;

void enregistrer(const QAccessibleEvent &evenement)
{
    // Only the two fields needed are copied, since the event itself is lent for the length of the
    // call.
    g_evenements.append({evenement.object(), evenement.type()});
}

int compter(QObject *objet, QAccessible::Event type)
{
    // The cast gives QCOMPARE the same type on both sides, as the expected counts are plain ints.
    return int(std::count_if(g_evenements.cbegin(), g_evenements.cend(),
                             [&](const Evenement &e) { return e.objet == objet && e.type == type; }));
}

QAccessibleInterface *interfaceDe(QObject *objet)
{
    // Qt caches the interface and owns it, so callers must not delete it. A case can keep the
    // pointer and ask again after changing the widget.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(objet);
    Q_ASSERT(iface);
    return iface;
}

QString description(QObject *objet)
{
    return interfaceDe(objet)->text(QAccessible::Description);
}

// A mark text that shows it came through the chart's formatter.
QString marque(double valeur, const QString &)
{
    // The angle brackets could not come from ordinary number formatting. arg() keeps six
    // significant digits by default, enough for 410.82 to give <410.82>.
    return QStringLiteral("<%1>").arg(valeur);
}

} // namespace

class tst_Accessibilite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void boutonPresseParSonAction();
    void champCompteurEstUnCompteur();
    void champCompteurAnnonceSaValeur();
    void graphiqueDecritCeQuIlDessine_data();
    void graphiqueDecritCeQuIlDessine();
    void graphiqueAnnonceUneFoisApresLeGestionnaire();
    void graphiqueCacheSeTait();
    void lienMeneASonAdresse();
    void lienHorsDeLaFenetreEstHorsEcran();
    void faderNommeLaLigneMontree();
    void decorSansNomNiAnnonce();
    void imageNommeeParSaFenetre();
    void nomsDonnesQuandUneAideTechniqueDemarre();
};

void tst_Accessibilite::initTestCase()
{
    InstallerAccessibilite();
    InstallerAccessibilite(); // a second call changes nothing
    ObserverAnnonces(enregistrer);
    // The formatter is static, shared by every chart in the process, hence its removal in
    // cleanupTestCase.
    TChart::setMarkFormatter(marque);
}

void tst_Accessibilite::init()
{
    // Entries left from an earlier case could otherwise be counted for a new widget allocated at
    // the same address.
    g_evenements.clear();
}

void tst_Accessibilite::cleanupTestCase()
{
    ObserverAnnonces({});
    TChart::setMarkFormatter({});
}

void tst_Accessibilite::boutonPresseParSonAction()
{
    // The window is on the stack and owns the widgets created with it as parent, so they go when
    // the case ends.
    QWidget fenetre;
    auto *bouton = new TXiButton(&fenetre);
    bouton->setCaption(QStringLiteral("Valider"));
    QAccessibleInterface *iface = interfaceDe(bouton);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Valider"));
    // The same interface pointer answers with the new caption: names are read from the widget at
    // each query, not stored.
    bouton->setCaption(QStringLiteral("Annuler"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Annuler"));

    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy clics(bouton, &TXiButton::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Pressed as by the mouse, pressed look first; the click comes after the call returned.
    QCOMPARE(clics.count(), 0);
    QVERIFY(bouton->isDown());
    QVERIFY(iface->state().pressed);
    // The click needs the event loop, which this macro runs while it waits; a plain comparison
    // would still see zero.
    QTRY_COMPARE(clics.count(), 1);
    QVERIFY(!bouton->isDown());

    // Disabled, it is not pressed. The press that follows once enabled again is timed after
    // anything the first could have started: when it is over, only it has clicked.
    bouton->setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!bouton->isDown());
    bouton->setEnabled(true);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!bouton->isDown());
    // One click from the first press and one from the last. A late click from the press made while
    // disabled would bring the count to three.
    QCOMPARE(clics.count(), 2);
}

void tst_Accessibilite::champCompteurEstUnCompteur()
{
    QWidget fenetre;
    auto *spin = new TFlatSpinEditInteger(&fenetre);
    spin->setMinValue(50);
    spin->setMaxValue(1000);
    spin->setIncrement(10);
    spin->setText(QStringLiteral("400"));
    spin->setAccessibleName(QStringLiteral("Intervalle QT maximal mesuré, ms"));

    QAccessibleInterface *iface = interfaceDe(spin);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Intervalle QT maximal mesuré, ms"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("400"));
    QCOMPARE(iface->childCount(), 0); // the text part is not a second, nameless field
    QAccessibleValueInterface *valeur = iface->valueInterface();
    QVERIFY(valeur);
    QCOMPARE(valeur->currentValue().toInt(), 400);
    QCOMPARE(valeur->minimumValue().toInt(), 50);
    QCOMPARE(valeur->maximumValue().toInt(), 1000);
    QCOMPARE(valeur->minimumStepSize().toInt(), 10);

    // The actions step as the buttons do, bounds included.
    QAccessibleActionInterface *actions = iface->actionInterface();
    // One action moves by the increment of 10: 400 to 410, then two decreases through 400 to 390.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(spin->Text(), QStringLiteral("410"));
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(spin->Text(), QStringLiteral("390"));
    // A value set from outside is clamped like any other, 5000 to the maximum of 1000, and a
    // further increase stays there.
    valeur->setCurrentValue(5000);
    QCOMPARE(spin->Text(), QStringLiteral("1000"));
    actions->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(spin->Text(), QStringLiteral("1000"));

    // A text that is no whole number has no value, rather than a bound it does not show.
    spin->setText(QStringLiteral("abc"));
    // An invalid QVariant stands for "no value", while the Value text just below still gives what
    // the field shows.
    QVERIFY(!valeur->currentValue().isValid());
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("abc"));
}

void tst_Accessibilite::champCompteurAnnonceSaValeur()
{
    QWidget fenetre;
    auto *spin = new TFlatSpinEditInteger(&fenetre);
    spin->setMinValue(10);
    spin->setMaxValue(500);
    spin->setText(QStringLiteral("65"));
    // Setting up the field may announce changes of its own; counting starts from the text 65.
    g_evenements.clear();
    spin->setText(QStringLiteral("60"));
    QCOMPARE(compter(spin, QAccessible::ValueChanged), 1);
    spin->setText(QStringLiteral("60"));
    spin->setValue(501); // clamped to 500: one change
    spin->stepUp();      // at the bound: none
    // Two in all: 65 to 60, then 60 to 500. Repeating 60 and stepping at the bound add nothing.
    QCOMPARE(compter(spin, QAccessible::ValueChanged), 2);

    // Without an assistive technology nothing is prepared.
    ObserverAnnonces({});
    QVERIFY(!AnnoncesEcoutees());
    // Put back at once, since the cases after this one rely on it.
    ObserverAnnonces(enregistrer);
}

void tst_Accessibilite::graphiqueDecritCeQuIlDessine_data()
{
    QTest::addColumn<QString>("titre");
    QTest::addColumn<bool>("titreVisible");
    QTest::addColumn<bool>("marques");
    QTest::addColumn<TColor>("couleurCorrige");
    QTest::addColumn<QString>("attendu");

    // Parts are joined by " ; ", and a bar's mark follows its label after a blank. The title is
    // the first part when it is shown and not empty.
    QTest::newRow("title, then each bar's label and mark")
        << "QT normal" << true << true << TColor(0x0080FF) << "QT normal ; MESURE <400> ; CORRIGE <410.82>";
    // The title part goes together with its separator, so the text does not start with a stray " ;
    // ".
    QTest::newRow("an empty title says nothing")
        << "" << true << true << TColor(0x0080FF) << "MESURE <400> ; CORRIGE <410.82>";
    QTest::newRow("a hidden title is not read")
        << "Intervalle QT" << false << true << TColor(0x0080FF) << "MESURE <400> ; CORRIGE <410.82>";
    QTest::newRow("hidden marks leave the labels")
        << "QT long" << true << false << TColor(0x0000F0) << "QT long ; MESURE ; CORRIGE";
    // The mark belongs to the drawn bar: with clNone no bar is painted, so 410.82 is not read
    // although the series holds it.
    QTest::newRow("a skipped bar keeps its label, drawn without mark")
        << "QT court" << true << true << clNone << "QT court ; MESURE <400> ; CORRIGE";
}

void tst_Accessibilite::graphiqueDecritCeQuIlDessine()
{
    QFETCH(QString, titre);
    QFETCH(bool, titreVisible);
    QFETCH(bool, marques);
    QFETCH(TColor, couleurCorrige);
    QFETCH(QString, attendu);

    TChart chart;
    chart.resize(195, 353);
    // Title() is copied here, so the edits reach the chart only through setTitle. The series'
    // marks below work the same way.
    TChartTitle t = chart.Title();
    t.Text = {titre};
    t.Visible = titreVisible;
    chart.setTitle(t);
    TBarSeries *series = chart.AddSeries();
    TSeriesMarks m = series->Marks();
    m.Visible = marques;
    series->setMarks(m);
    series->AddBar(400, QStringLiteral("MESURE"), 0x008080);
    series->AddBar(410.82, QStringLiteral("CORRIGE"), couleurCorrige);

    QAccessibleInterface *iface = interfaceDe(&chart);
    QCOMPARE(iface->role(), QAccessible::Chart);
    // Read without ever showing the chart: the description comes from its contents, not from a
    // paint.
    QCOMPARE(iface->text(QAccessible::Description), attendu);
    // Unnamed by its window, a chart is named by the title it draws.
    QCOMPARE(iface->text(QAccessible::Name), titreVisible ? titre : QString());
    // A name given by the window takes precedence over the drawn title.
    chart.setAccessibleName(QStringLiteral("Interprétation ECG"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Interprétation ECG"));
}

void tst_Accessibilite::graphiqueAnnonceUneFoisApresLeGestionnaire()
{
    QWidget fenetre;
    auto *chart = new TChart(&fenetre);
    chart->setGeometry(0, 0, 195, 353);
    TBarSeries *series = chart->AddSeries();
    // The chart has to be visible, because a hidden one announces nothing. What showing it causes
    // is processed and then cleared, so that only the handler's changes are counted.
    fenetre.show();
    QCoreApplication::processEvents();
    g_evenements.clear();

    // A handler's work: new title, bars cleared and added again.
    const auto valider = [&](const QString &titre, double corrige) {
        TChartTitle t = chart->Title();
        t.Text = {titre};
        chart->setTitle(t);
        series->Clear();
        series->AddBar(400, QStringLiteral("MESURE"), 0x008080);
        series->AddBar(corrige, QStringLiteral("CORRIGE"), 0x0080FF);
    };
    valider(QStringLiteral("QT normal"), 410.82);
    // The handler changed the title, cleared the series and added two bars. The announcement waits
    // for the event loop, so these four changes end as one.
    QCOMPARE(compter(chart, QAccessible::DescriptionChanged), 0); // not before the handler returns
    QCoreApplication::processEvents();
    QCOMPARE(compter(chart, QAccessible::DescriptionChanged), 1);
    QCOMPARE(compter(chart, QAccessible::NameChanged), 1);
    QCOMPARE(description(chart), QStringLiteral("QT normal ; MESURE <400> ; CORRIGE <410.82>"));

    // The same results again: nothing new to say.
    valider(QStringLiteral("QT normal"), 410.82);
    QCoreApplication::processEvents();
    // The bars were cleared and added again, but the resulting text is the one already announced,
    // so the count stays at 1.
    QCOMPARE(compter(chart, QAccessible::DescriptionChanged), 1);

    // Another value under the same title: the description alone changed.
    valider(QStringLiteral("QT normal"), 421.09);
    QCoreApplication::processEvents();
    // Only the second mark differs, <421.09> in place of <410.82>. The name is the title, which
    // did not change, so its count stays at 1.
    QCOMPARE(compter(chart, QAccessible::DescriptionChanged), 2);
    QCOMPARE(compter(chart, QAccessible::NameChanged), 1);
}

void tst_Accessibilite::graphiqueCacheSeTait()
{
    QWidget fenetre;
    auto *chart = new TChart(&fenetre);
    // Hidden explicitly before the window is shown; otherwise show() would make the child visible
    // too.
    chart->setVisible(false);
    fenetre.show();
    chart->AddSeries()->AddBar(1, QStringLiteral("BAZETT"), 0x008080);
    // Gives a deferred announcement the chance to arrive; without it the zero below would prove
    // nothing.
    QCoreApplication::processEvents();
    QCOMPARE(compter(chart, QAccessible::DescriptionChanged), 0);
    QVERIFY(interfaceDe(chart)->state().invisible);
}

void tst_Accessibilite::lienMeneASonAdresse()
{
    QList<QUrl> ouvertes;
    // The opener is static and replaces the real opening of the address, so no mail program
    // starts. It writes to a local list, which is why the case ends by removing it.
    TAsUrlLabel::setOpener([&](const QUrl &url) { ouvertes << url; });
    QWidget fenetre;
    fenetre.resize(400, 100);
    auto *lien = new TAsUrlLabel(&fenetre);
    lien->setGeometry(10, 10, 200, 20);
    lien->setCaption(QStringLiteral("contact@example.org"));
    lien->setHoverCaption(QStringLiteral("écrire à contact@example.org"));
    // The blanks around the address are deliberate: description, anchor target and opened URL all
    // have to come back without them.
    lien->setUrl(QStringLiteral(" mailto:contact@example.org "));

    QAccessibleInterface *iface = interfaceDe(lien);
    QCOMPARE(iface->role(), QAccessible::Link);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("contact@example.org"));
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("mailto:contact@example.org"));
    // interface_cast returns a void pointer, so the cast must name the class that matches the
    // requested enum value.
    auto *hyperlien = static_cast<QAccessibleHyperlinkInterface *>(iface->interface_cast(QAccessible::HyperlinkInterface));
    QVERIFY(hyperlien);
    QCOMPARE(hyperlien->anchorTarget(), QStringLiteral("mailto:contact@example.org"));
    QVERIFY(!iface->state().offscreen);

    // Under the pointer the label shows its hover text, and says so.
    QEvent entree(QEvent::Enter);
    QApplication::sendEvent(lien, &entree);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("écrire à contact@example.org"));

    QSignalSpy clics(lien, &TAsUrlLabel::clicked);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Unlike the button's, this click is already there when the action returns; no event loop has
    // run in between.
    QCOMPARE(clics.count(), 1);
    QCOMPARE(ouvertes, QList<QUrl>{QUrl(QStringLiteral("mailto:contact@example.org"))});
    TAsUrlLabel::setOpener({});
}

void tst_Accessibilite::lienHorsDeLaFenetreEstHorsEcran()
{
    QWidget fenetre;
    fenetre.resize(792, 566);
    auto *lien = new TAsUrlLabel(&fenetre);
    // The top edge at 576 is ten rows past the window's height of 566. The window is never shown,
    // so geometry alone decides the state.
    lien->setGeometry(204, 576, 191, 25); // wholly below the client area
    QVERIFY(interfaceDe(lien)->state().offscreen);
    lien->move(204, 560); // six rows of it show
    QVERIFY(!interfaceDe(lien)->state().offscreen);
}

void tst_Accessibilite::faderNommeLaLigneMontree()
{
    QWidget fenetre;
    auto *fader = new TTextFader(&fenetre);
    // With the animation stopped, lines advance only through the explicit step() calls, which
    // keeps the event counts exact.
    fader->setActive(false);
    fader->setLines({QStringLiteral("Première ligne"), QStringLiteral("Deuxième ligne")});
    QAccessibleInterface *iface = interfaceDe(fader);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    // No line has come up before the first step, so there is no name yet.
    QCOMPARE(iface->text(QAccessible::Name), QString());

    // Hidden, the fader cycles without a word.
    fader->step();
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Première ligne"));
    QCOMPARE(compter(fader, QAccessible::NameChanged), 0);

    fenetre.show();
    // Stops once the first line is fully shown. The single step after the loop then brings the
    // second line, and with it the one announcement expected.
    while (fader->Progress() < TTextFader::kFullyShown)
        fader->step();
    QCOMPARE(compter(fader, QAccessible::NameChanged), 0); // fading in is the same line
    fader->step();
    QCOMPARE(iface->text(QAccessible::Name), fader->CurrentText());
    QCOMPARE(fader->CurrentText(), QStringLiteral("Deuxième ligne"));
    QCOMPARE(compter(fader, QAccessible::NameChanged), 1);

    QVERIFY(!iface->state().animated);
    fader->setActive(true);
    QVERIFY(iface->state().animated);
}

void tst_Accessibilite::decorSansNomNiAnnonce()
{
    QWidget fenetre;
    auto *panneau = new TGradPan(&fenetre);
    // The wave panel sits in the gradient panel's client area, so the case covers both a container
    // and its content.
    auto *vague = new TWavePanel(panneau->ClientArea());
    vague->setActive(false);
    // A caption and a tooltip are set on purpose: neither may turn into an accessible name or
    // description.
    vague->setCaption(QStringLiteral("WavePanel1"));
    vague->setToolTip(QStringLiteral("bulle"));
    fenetre.show();
    // The list type is spelled out because the two pointers have different classes, and bare
    // braces would find no common type.
    for (QWidget *decor : std::initializer_list<QWidget *>{panneau, vague}) {
        QAccessibleInterface *iface = interfaceDe(decor);
        QCOMPARE(iface->role(), QAccessible::Client);
        QCOMPARE(iface->text(QAccessible::Name), QString());
        QCOMPARE(iface->text(QAccessible::Description), QString());
        QCOMPARE(iface->actionInterface()->actionNames(), QStringList());
    }
    // The animation is off, so the movement is driven by hand. Events are then processed so that
    // late announcements would be in the list before it is searched.
    for (int i = 0; i < 10; ++i)
        vague->step();
    QCoreApplication::processEvents();
    // Covers the whole case, from construction and setting the caption to the ten steps, and any
    // event type, not just name changes.
    QVERIFY(std::none_of(g_evenements.cbegin(), g_evenements.cend(),
                         [&](const Evenement &e) { return e.objet == vague || e.objet == panneau; }));
}

void tst_Accessibilite::imageNommeeParSaFenetre()
{
    QWidget fenetre;
    auto *image = new TImage(&fenetre);
    image->setAutoSize(true);
    // The pixels are left uninitialised, since only the size of 306 by 45 is read back.
    image->setPicture(QImage(306, 45, QImage::Format_RGB32));
    QAccessibleInterface *iface = interfaceDe(image);
    QCOMPARE(iface->role(), QAccessible::Graphic);
    QCOMPARE(iface->text(QAccessible::Name), QString()); // unnamed: decoration
    image->setAccessibleName(QStringLiteral("KORVELIN"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("KORVELIN"));
    auto *decrite = static_cast<QAccessibleImageInterface *>(iface->interface_cast(QAccessible::ImageInterface));
    QVERIFY(decrite);
    // The image description repeats the accessible name, so one text set by the window serves both
    // queries.
    QCOMPARE(decrite->imageDescription(), QStringLiteral("KORVELIN"));
    QCOMPARE(decrite->imageSize(), QSize(306, 45));
}

void tst_Accessibilite::nomsDonnesQuandUneAideTechniqueDemarre()
{
    QWidget fenetre;
    auto *tot = new QWidget(&fenetre);
    auto *tard = new QWidget(&fenetre);
    auto *detruit = new QWidget(&fenetre);

    NommerPourAccessibilite(tot, QStringLiteral("Valider")); // a watcher listens: given at once
    QCOMPARE(tot->accessibleName(), QStringLiteral("Valider"));

    // From here no one listens, so the names given next are held back and not set on the widgets.
    ObserverAnnonces({});
    NommerPourAccessibilite(tard, QStringLiteral("Date de naissance"), QStringLiteral("jj/mm/aaaa"));
    NommerPourAccessibilite(detruit, QStringLiteral("Nom"));
    QCOMPARE(tard->accessibleName(), QString()); // nothing built while nobody listens
    // Destroyed while its name is still pending: the start below has to pass over it instead of
    // reaching a deleted widget.
    delete detruit;
    // Turning accessibility on hands out the pending names. They stay on the widgets after it is
    // turned off again, as the checks below show.
    QAccessible::setActive(true); // what the bridge tells when an assistive technology starts
    QAccessible::setActive(false);
    // Put back ahead of the checks, because a failing QCOMPARE leaves the function at once.
    ObserverAnnonces(enregistrer);
    QCOMPARE(tard->accessibleName(), QStringLiteral("Date de naissance"));
    QCOMPARE(tard->accessibleDescription(), QStringLiteral("jj/mm/aaaa"));
}

// Widgets need a full QApplication, which this macro creates before running the cases.
QTEST_MAIN(tst_Accessibilite)
#include "tst_accessibilite.moc"
