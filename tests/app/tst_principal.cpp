// The main window: its components as laid out, the tab cycle, the start-up
// state, and what the right mouse button does where.
#include "Application.h"
#include "Coordonnees.h"
#include "Principal.h"
#include "Support.h"
#include "TextesValeurs.h"

#include "TAsUrlLabel.h"
#include "TChart.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TWavePanel.h"
#include "TXiButton.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Answers the quit question with Non and records it.
QString *ReleveQuestionPuisNon()
{
    // The string lives on the heap because the dialog may appear after this function has returned.
    // The caller owns it and must keep it alive until the modal has been handled. It stays empty
    // if no message box turns up.
    auto *question = new QString;
    Support::SurProchainModal([question](QWidget *modal) {
        if (auto *boite = qobject_cast<QMessageBox *>(modal))
            *question = boite->text();
        // Escape goes to whatever modal appeared, message box or not, so that an unexpected dialog
        // cannot stay open and block the test run.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    return question;
}

} // namespace

// One window serves all the tests, which Qt Test runs in the order of declaration below. A test
// that changes a field or the focus therefore affects those after it, so new slots must be placed
// with care or put the state back.
class tst_Principal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, whereas
    // initTestCase() and cleanupTestCase() run once for the whole class.
    void init();
    void cleanupTestCase();
    void fenetre();
    // Qt Test pairs a slot with its data by name: the "_data" function fills the table, then the
    // slot of the same name without the suffix runs once for each row.
    void geometrie_data();
    void geometrie();
    void etiquettes_data();
    void etiquettes();
    void liensDeContact_data();
    void liensDeContact();
    void champs_data();
    void champs();
    void policeDeLaFenetreDessineCommeSonNom();
    void boutons_data();
    void boutons();
    void cycleDeTabulation();
    // Has to stay ahead of tests that type into the fields, since it compares the values the
    // window was created with.
    void etatAuDemarrage();
    void clicDroitDemandeDeQuitter_data();
    void clicDroitDemandeDeQuitter();
    void clicDroitSurUnChampOuvreSonMenu_data();
    void clicDroitSurUnChampOuvreSonMenu();
    void clicSurUnResultatNePrendPasLeFocus_data();
    void clicSurUnResultatNePrendPasLeFocus();
    void nomEnCapitales();
    void vagueAvance();

private:
    // Created in initTestCase() and deleted in cleanupTestCase(); in between, every test may use
    // it without checking for null.
    TForm1 *m_fenetre = nullptr;
};

void tst_Principal::initTestCase()
{
    m_fenetre = new TForm1;
    m_fenetre->show();
    // Focus only exists in an active window: QApplication::focusWidget() returns null otherwise,
    // and the tab, click and start-up focus checks would fail for no fault of the window.
    QApplication::setActiveWindow(m_fenetre);
    QVERIFY(QTest::qWaitForWindowActive(m_fenetre));
}

void tst_Principal::init()
{
    // A dialog or menu of the previous test may have taken the activation.
    m_fenetre->windowHandle()->requestActivate();
    // Activation is asynchronous, so the request alone is not enough; the test body starts only
    // once the window system has granted it.
    QVERIFY(QTest::qWaitForWindowActive(m_fenetre));
}

void tst_Principal::cleanupTestCase()
{
    delete m_fenetre;
}

// Runs as the first test, so the focus it checks is still the one the window chose for itself and
// not one set by another test.
void tst_Principal::fenetre()
{
    QCOMPARE(m_fenetre->size(), QSize(792, 566));
    QCOMPARE(m_fenetre->minimumSize(), m_fenetre->maximumSize()); // not resizable
    QVERIFY(!(m_fenetre->windowFlags() & Qt::WindowTitleHint));
    QVERIFY(!(m_fenetre->windowFlags() & Qt::WindowMinMaxButtonsHint));
    // The available area leaves out taskbars and docks. The centres are compared with a tolerance
    // of one pixel because QRect::center() rounds to whole pixels, and an odd difference in size
    // cannot be split evenly.
    const QRect ecran = m_fenetre->screen()->availableGeometry();
    QVERIFY(qAbs(m_fenetre->frameGeometry().center().x() - ecran.center().x()) <= 1);
    QVERIFY(qAbs(m_fenetre->frameGeometry().center().y() - ecran.center().y()) <= 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_fenetre->XiButton5));
    // value(0) gives an invalid size when the icon is empty, so a missing icon fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(m_fenetre->windowIcon().availableSizes().value(0), QSize(32, 32));
}

void tst_Principal::geometrie_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("cadre"); // in the parent's client area
    // The name serves both as row title and as object name to look up. Some components
    // deliberately overflow: WavePanel1 starts at y = -11 with a height of 17, leaving 6 pixels
    // from y = 0 down, and AsUrlLabel2 starts at y = 576, under a window 566 pixels high.
    const struct { const char *nom; QRect cadre; } lignes[] = {
        {"GradPan1", {-29, -8, 849, 105}}, {"Image1", {190, 10, 465, 89}},
        {"GradPan2", {0, 492, 793, 10}}, {"WavePanel1", {-3, -11, 792, 17}},
        {"GradPan3", {692, 108, 25, 343}},
        {"Chart1", {430, 104, 195, 353}}, {"Chart2", {739, 528, 562, 193}},
        {"AsUrlLabel1", {273, 528, 245, 25}}, {"AsUrlLabel2", {204, 576, 191, 25}},
        {"EditNOM", {312, 110, 105, 19}}, {"EditPRENOM", {312, 134, 105, 19}},
        {"EditNAISSANCE", {312, 158, 105, 19}}, {"EditEXAMEN", {312, 183, 105, 19}},
        {"COMBOSEX", {312, 207, 105, 19}}, {"EDITFREQUENCE", {312, 230, 105, 20}},
        {"EDITINTERVALLE", {312, 256, 105, 19}}, {"EDITMAXIMAL", {312, 280, 105, 20}},
        {"EDITBAZETT", {312, 336, 105, 19}}, {"EDITFRIDERICIA", {312, 360, 105, 19}},
        {"EDITHODGES", {312, 384, 105, 19}}, {"EDITKARJALAINEN", {312, 408, 105, 19}},
        {"EDITRAUTAHARJU", {312, 432, 105, 19}}, {"EDITSAGIE", {312, 456, 105, 19}},
    };
    for (const auto &ligne : lignes)
        QTest::newRow(ligne.nom) << QString::fromLatin1(ligne.nom) << ligne.cadre;
}

void tst_Principal::geometrie()
{
    QFETCH(QString, nom);
    QFETCH(QRect, cadre);
    // The search by object name goes through nested children as well, and yields null if the name
    // is absent. The check that follows stops the test before the pointer is used.
    auto *composant = m_fenetre->findChild<QWidget *>(nom);
    QVERIFY(composant);
    QCOMPARE(composant->geometry(), cadre);
}

void tst_Principal::etiquettes_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QRect>("cadre");
    QTest::addColumn<int>("hauteur");
    QTest::addColumn<bool>("gras");
    QTest::addColumn<QColor>("couleur");
    QTest::addColumn<int>("alignement");
    // The default text colour comes from the palette in use, not from a constant, so the rows hold
    // whatever theme the platform applies. Only labels with a colour of their own give explicit
    // values.
    const QColor texte = QApplication::palette().color(QPalette::WindowText);
    const int g = Qt::AlignLeft | Qt::AlignTop, d = Qt::AlignRight | Qt::AlignTop, c = Qt::AlignCenter;
    const int h = Qt::AlignHCenter | Qt::AlignTop;
    // A null text means that the content is not compared for that label, as for Label3 and Label1;
    // geometry, font, colour and alignment are still checked.
    const struct { const char *nom; const char *texte; QRect cadre; int h; bool gras; QColor couleur; int al; } lignes[] = {
        {"Label9", "Nom", {24, 112, 153, 17}, 16, false, texte, g},
        {"Label23", "mm", {256, 112, 41, 17}, 16, false, texte, d},
        {"Label13", "Prénom ", {24, 136, 209, 17}, 16, false, texte, g},
        {"Label29", "mm", {256, 136, 41, 17}, 16, false, texte, d},
        {"Label14", "Date de naissance", {24, 160, 225, 17}, 16, false, texte, g},
        {"Label24", "mm", {256, 160, 41, 17}, 16, false, texte, d},
        {"Label10", "Date de l' examen", {24, 184, 145, 17}, 16, false, texte, g},
        {"Label25", "mm", {256, 184, 41, 17}, 16, false, texte, d},
        {"Label30", "Sexe", {24, 208, 65, 17}, 16, false, texte, g},
        {"Label11", "Fréquence cardiaque", {24, 232, 161, 17}, 16, false, texte, g},
        {"Label26", "bats/min", {232, 232, 65, 17}, 16, false, texte, d},
        {"Label12", "Intervalle RR", {24, 256, 113, 17}, 16, false, texte, g},
        {"Label27", "ms", {256, 256, 41, 25}, 16, false, texte, d},
        {"Label32", "Intervalle QT maximal mesuré ", {24, 280, 217, 17}, 16, false, texte, g},
        {"Label17", "ms", {248, 280, 49, 25}, 16, false, texte, d},
        {"Label16", "Calcul de l' intervalle QT corrigé ", {24, 308, 265, 25}, 16, true, QColor(148, 39, 48), g},
        {"Label5", "Formule de BAZETT", {24, 336, 233, 17}, 16, true, texte, g},
        {"Label18", "ms", {256, 336, 41, 17}, 16, true, texte, d},
        {"Label6", "Formule de FRIDERICIA", {24, 360, 233, 17}, 16, true, texte, g},
        {"Label7", "ms", {256, 360, 41, 17}, 16, true, texte, d},
        {"Label8", "Formule de HODGES", {24, 384, 209, 25}, 16, true, texte, g},
        {"Label21", "ms", {256, 384, 41, 17}, 16, true, texte, d},
        {"Label2", "Formule de KARJALAINEN", {24, 408, 233, 17}, 16, true, texte, g},
        {"Label22", "ms", {256, 408, 41, 17}, 16, true, texte, d},
        {"Label19", "Formule de RAUTAHARJU", {24, 432, 233, 17}, 16, true, texte, g},
        {"Label20", "ms", {256, 432, 41, 17}, 16, true, texte, d},
        {"Label15", "Formule de SAGIE", {24, 456, 169, 17}, 16, true, texte, g},
        {"Label4", "ms", {232, 456, 65, 17}, 16, true, texte, d},
        {"Label28", "Interprétation ECG", {430, 456, 195, 25}, 19, false, QColor(0, 0, 0), c},
        {"Label3", nullptr, {636, 456, 139, 25}, 19, false, QColor(70, 70, 0), c},
        {"Label1", nullptr, {139, 508, 513, 25}, 19, false, QColor(0, 0, 0), h}, // centred across, at the top
    };
    // fromUtf8 is needed for the accented captions. A null pointer becomes a null QString, which
    // etiquettes() can tell apart from a text that is merely empty.
    for (const auto &l : lignes)
        QTest::newRow(l.nom) << QString::fromLatin1(l.nom) << (l.texte ? QString::fromUtf8(l.texte) : QString())
                             << l.cadre << l.h << l.gras << l.couleur << l.al;
}

void tst_Principal::etiquettes()
{
    QFETCH(QString, nom);
    QFETCH(QString, texte);
    QFETCH(QRect, cadre);
    QFETCH(int, hauteur);
    QFETCH(bool, gras);
    QFETCH(QColor, couleur);
    QFETCH(int, alignement);
    auto *label = m_fenetre->findChild<QLabel *>(nom);
    QVERIFY(label);
    if (!texte.isNull())
        QCOMPARE(label->text(), texte);
    QCOMPARE(label->geometry(), cadre);
    // family() returns the name that was asked for, not the font the system found, so this holds
    // even on a machine where Arial is replaced by another font.
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pixelSize(), hauteur);
    QCOMPARE(label->font().bold(), gras);
    QCOMPARE(label->palette().color(QPalette::WindowText), couleur);
    QCOMPARE(int(label->alignment()), alignement);
    // Without wrapping the text stays on one line, which is what makes the width measured just
    // below a valid test of whether it fits.
    QVERIFY(!label->wordWrap());
    // The text fits its box: nothing the user must read is clipped.
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= cadre.width(), qPrintable(label->text()));
}

void tst_Principal::liensDeContact_data()
{
    QTest::addColumn<QString>("nom");
    QTest::newRow("the contact link") << "AsUrlLabel1";
    QTest::newRow("the link below the client area") << "AsUrlLabel2";
}

void tst_Principal::liensDeContact()
{
    QFETCH(QString, nom);
    auto *lien = m_fenetre->findChild<TAsUrlLabel *>(nom);
    QVERIFY(lien);
    // The address the build was configured with, shown and opened as a new message.
    const QString adresse = QString::fromUtf8(Coordonnees::kCourriel);
    QCOMPARE(lien->Caption(), adresse);
    QCOMPARE(lien->HoverCaption(), adresse);
    QCOMPARE(lien->Url(), QStringLiteral("mailto:") + adresse);
    // Strict mode rejects characters that are not allowed in a URL, where the default mode would
    // quietly correct them. A badly configured address is therefore caught here.
    QVERIFY(QUrl(lien->Url(), QUrl::StrictMode).isValid());
    // Measured in the hover font, which may be wider than the normal one. The same address must
    // fit both labels, so the narrower one sets the limit: 191 pixels for AsUrlLabel2 against 245
    // for AsUrlLabel1.
    QVERIFY2(QFontMetrics(lien->HoverFont()).horizontalAdvance(adresse) <= lien->width(), qPrintable(adresse));
}

void tst_Principal::champs_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QColor>("fond");
    QTest::addColumn<bool>("lectureSeule");
    // Each row has a single background colour, which champs() expects both with and without focus:
    // a field must not change colour when it is entered.
    const QColor blanc(255, 255, 255), jaune(255, 248, 179);
    QTest::newRow("EditNOM") << "EditNOM" << blanc << false;
    QTest::newRow("EditPRENOM") << "EditPRENOM" << blanc << false;
    QTest::newRow("EditNAISSANCE") << "EditNAISSANCE" << blanc << false;
    QTest::newRow("EditEXAMEN") << "EditEXAMEN" << blanc << true;
    QTest::newRow("EDITINTERVALLE") << "EDITINTERVALLE" << blanc << true;
    QTest::newRow("EDITBAZETT") << "EDITBAZETT" << blanc << true;
    QTest::newRow("EDITFRIDERICIA is marked pale yellow") << "EDITFRIDERICIA" << jaune << true;
    QTest::newRow("EDITHODGES") << "EDITHODGES" << blanc << true;
    QTest::newRow("EDITKARJALAINEN") << "EDITKARJALAINEN" << blanc << true;
    QTest::newRow("EDITRAUTAHARJU") << "EDITRAUTAHARJU" << blanc << true;
    QTest::newRow("EDITSAGIE") << "EDITSAGIE" << blanc << true;
}

void tst_Principal::champs()
{
    QFETCH(QString, nom);
    QFETCH(QColor, fond);
    QFETCH(bool, lectureSeule);
    // The typed search also accepts classes derived from TFlatEdit, so specialised edit fields can
    // share this table. A component of an unrelated class gives null and fails the next check.
    auto *champ = m_fenetre->findChild<TFlatEdit *>(nom);
    QVERIFY(champ);
    QCOMPARE(champ->ColorFlat(), fond);
    QCOMPARE(champ->ColorFocused(), fond);
    QCOMPARE(champ->ReadOnly(), lectureSeule);
    QCOMPARE(champ->font().pixelSize(), 11);
    // The arrow replaces the usual text cursor on read-only fields, so that they do not look as if
    // they could be typed into.
    if (lectureSeule)
        QCOMPARE(champ->cursor().shape(), Qt::ArrowCursor);
}

// The window's font, asked for by the name of the font that stands in for "MS Sans Serif",
// draws every text as "MS Sans Serif" itself does: the same letters, and the same fallback fonts
// for the scripts the stand-in lacks.
void tst_Principal::policeDeLaFenetreDessineCommeSonNom()
{
    QFont parSonNom(QStringLiteral("MS Sans Serif"));
    parSonNom.setPixelSize(11);
    // Hinted as the window's font is (Windows asks for the hinting Linux's configuration gives).
    parSonNom.setHintingPreference(m_fenetre->font().hintingPreference());
    // Draws a fixed text with the given font on a white image of fixed size, so that two fonts can
    // be compared by their pixels. Everything except the font is the same from one call to the
    // next.
    const auto dessin = [](QFont police) {
        // Mixes accented Latin, Hebrew, Arabic, Greek, Cyrillic and symbols, because fallback is
        // chosen by character: two fonts may agree on plain letters and still differ on the rest.
        const QString texte = QString::fromUtf8("MEI\u00dfNER \u00c9lo\u00efse \u05e9\u05dc\u05d5\u05dd "
                                                "\u0627\u0644\u0639\u0631\u0628\u064a\u0629 \u03a9\u03bc\u03ad\u03b3\u03b1 "
                                                "\u0416\u044e\u043b\u044c \u2605\u2713\u20ac \u2211\u221a \u0103\u015f\u0163");
        QImage image(700, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(police);
        p.drawText(2, 17, texte);
        return image;
    };
    // The field is checked as well as the window, since a widget can have a font of its own
    // instead of inheriting its parent's.
    for (const QWidget *w : std::initializer_list<const QWidget *>{m_fenetre, m_fenetre->EditNOM}) {
        QCOMPARE(w->font().pixelSize(), 11);
        // QFontInfo gives the family really used after substitution. The requested names differ
        // here, so comparing family() on the fonts themselves would prove nothing.
        QCOMPARE(QFontInfo(w->font()).family(), QFontInfo(parSonNom).family());
        QCOMPARE(dessin(w->font()), dessin(parSonNom));
    }
}

void tst_Principal::boutons_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("libelle");
    // Only the top edge varies: the buttons are 38 pixels apart (168, 206, 244 and so on up to
    // 358) and 33 high, which leaves a gap of 5. The left edge and the size are fixed in
    // boutons().
    QTest::addColumn<int>("haut");
    QTest::newRow("XiButton5") << "XiButton5" << "Valider" << 168;
    QTest::newRow("XiButton2") << "XiButton2" << "Annuler" << 206;
    QTest::newRow("XiButton1") << "XiButton1" << "Imprimer" << 244;
    QTest::newRow("XiButton6") << "XiButton6" << "Formules" << 282;
    QTest::newRow("XiButton7") << "XiButton7" << "A propos" << 320;
    QTest::newRow("XiButton3") << "XiButton3" << "Quitter" << 358;
}

void tst_Principal::boutons()
{
    QFETCH(QString, nom);
    QFETCH(QString, libelle);
    QFETCH(int, haut);
    auto *bouton = m_fenetre->findChild<TXiButton *>(nom);
    QVERIFY(bouton);
    QCOMPARE(bouton->Caption(), libelle);
    QCOMPARE(bouton->geometry(), QRect(636, haut, 139, 33));
    QCOMPARE(bouton->font().family(), QStringLiteral("Arial"));
    QCOMPARE(bouton->font().pixelSize(), 16);
    // Buttons lie above the vertical gradient bar.
    const QList<QObject *> ordre = m_fenetre->children();
    // Child widgets are painted in the order of this list, so a later index means on top. The bar
    // covers x = 692 to 716, within the buttons' 636 to 774, and would be drawn across them if the
    // order were reversed.
    QVERIFY(ordre.indexOf(bouton) > ordre.indexOf(m_fenetre->GradPan3));
}

void tst_Principal::cycleDeTabulation()
{
    m_fenetre->XiButton5->setFocus();
    // The list ends with the starting button, which proves that the cycle closes after 18 steps.
    // Read-only results take part in it, but EDITFREQUENCE and EDITMAXIMAL do not.
    const QStringList attendu{"XiButton2", "XiButton3", "EDITINTERVALLE", "EDITKARJALAINEN", "EDITSAGIE",
                              "EditNOM", "EditPRENOM", "EditNAISSANCE", "EditEXAMEN", "EDITFRIDERICIA",
                              "EDITHODGES", "EDITBAZETT", "XiButton1", "XiButton6", "EDITRAUTAHARJU",
                              "XiButton7", "COMBOSEX", "XiButton5"};
    QStringList parcours;
    for (qsizetype i = 0; i < attendu.size(); ++i) {
        // Each key goes to the widget that has the focus at that moment, as with a real keyboard,
        // so one wrong step shows up in all the names that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        parcours << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(parcours, attendu);
    QStringList retour;
    // Focus is back on XiButton5 here, so three steps backwards must give the end of the expected
    // list in reverse.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        retour << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(retour, (QStringList{"COMBOSEX", "XiButton7", "EDITRAUTAHARJU"}));
}

void tst_Principal::etatAuDemarrage()
{
    QCOMPARE(m_fenetre->EditNOM->Text(), QStringLiteral("INTERVALLE"));
    QCOMPARE(m_fenetre->EditPRENOM->Text(), QStringLiteral("Lorvane"));
    QCOMPARE(m_fenetre->EditNAISSANCE->Text(), QStringLiteral("14/04/1974"));
    QCOMPARE(m_fenetre->EditEXAMEN->Text(), TexteDate(QDate::currentDate()));
    QCOMPARE(m_fenetre->COMBOSEX->Text(), QStringLiteral("Masculin"));
    QCOMPARE(m_fenetre->EDITFREQUENCE->Text(), QStringLiteral("65"));
    QCOMPARE(m_fenetre->EDITMAXIMAL->Text(), QStringLiteral("400"));
    QCOMPARE(m_fenetre->WavePanel1->Caption(), QString());
    // The results are already computed at start-up, from a rate of 65 and a QT of 400: 60000 / 65
    // = 923.0769... ms, and 400 divided by the cube root of 0.9230769 gives 410.816. The decimal
    // comma depends on the French settings made in main().
    QCOMPARE(m_fenetre->EDITINTERVALLE->Text(), QStringLiteral("923,076923076923"));
    QCOMPARE(m_fenetre->EDITFRIDERICIA->Text(), QStringLiteral("410,816009849936"));
}

void tst_Principal::clicDroitDemandeDeQuitter_data()
{
    QTest::addColumn<QString>("nom");
    QTest::newRow("background") << "Form1";
    QTest::newRow("a label") << "Label9";
    QTest::newRow("a button") << "XiButton5";
    QTest::newRow("the banner") << "GradPan1";
    QTest::newRow("the contact link") << "AsUrlLabel1";
}

void tst_Principal::clicDroitDemandeDeQuitter()
{
    QFETCH(QString, nom);
    // findChild() looks only at descendants and never returns the window itself, hence the
    // separate case for the "background" row.
    QWidget *cible = nom == m_fenetre->objectName() ? m_fenetre : m_fenetre->findChild<QWidget *>(nom);
    QVERIFY(cible);
    QSignalSpy terminaison(m_fenetre, &TForm1::Terminaison);
    // Must be in place before the click: a modal dialog can run its own event loop, and
    // ClicDroit() would then not return until something answers it.
    std::unique_ptr<QString> question(ReleveQuestionPuisNon());
    Support::ClicDroit(cible);
    // The trailing spaces are part of the message and are compared too. If no question was asked
    // the string is still empty, so this line also proves that the dialog appeared.
    QCOMPARE(*question, QStringLiteral("Voulez-vous vraiment quitter le programme ?           "));
    QCOMPARE(terminaison.count(), 0); // "Non" leaves everything as it was
    QVERIFY(m_fenetre->isVisible());
}

void tst_Principal::clicDroitSurUnChampOuvreSonMenu_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QStringList>("actions"); // in French: the platform's translation is loaded
    // The ampersands mark the keyboard mnemonics and belong to the action's text, so they must
    // match exactly.
    const QString copier = QStringLiteral("Cop&ier");
    const QString toutSelectionner = QStringLiteral("Tout s\u00e9lectionner");
    QTest::newRow("name field") << "EditNOM"
                                << QStringList{QStringLiteral("&Annuler"), QStringLiteral("&R\u00e9tablir"),
                                               QStringLiteral("Co&uper"), copier, QStringLiteral("Co&ller"),
                                               QStringLiteral("Supprimer"), toutSelectionner};
    // A read-only field offers only copying and selecting, as nothing in its menu may change the
    // text.
    QTest::newRow("result field") << "EDITBAZETT" << QStringList{copier, toutSelectionner};
}

void tst_Principal::clicDroitSurUnChampOuvreSonMenu()
{
    QFETCH(QString, nom);
    QFETCH(QStringList, actions);
    auto *champ = m_fenetre->findChild<QWidget *>(nom);
    QVERIFY(champ);
    bool questionPosee = false;
    bool menuOuvert = false;
    QStringList vues;
    // Set before the click, because an open menu may keep control until it is closed. The lambda
    // writes to local variables by reference, so the function has to wait for it, which
    // QTRY_VERIFY does below.
    QTimer::singleShot(50, [&]() {
        if (QApplication::activeModalWidget())
            questionPosee = true;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuOuvert = true;
            // The menu's order is kept and separators are left out. A text such as "Cop&ier", a
            // tab and "Ctrl+C" is reduced to "Cop&ier".
            for (const QAction *action : menu->actions()) {
                // The shortcut follows a tab in the action's text.
                if (!action->isSeparator())
                    vues << action->text().section(u'\t', 0, 0);
            }
            menu->close();
        }
        // If the quit question came up instead of the menu, it is dismissed here so that the click
        // can return and the failure be reported.
        if (QWidget *modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    Support::ClicDroit(champ);
    // Waits for either outcome, so that a wrong one fails at once on the next lines instead of
    // running into the timeout.
    QTRY_VERIFY(menuOuvert || questionPosee);
    QVERIFY(menuOuvert);
    QVERIFY(!questionPosee);
    QCOMPARE(vues, actions);
}

void tst_Principal::clicSurUnResultatNePrendPasLeFocus_data()
{
    QTest::addColumn<QString>("nom");
    for (const char *nom : {"EDITINTERVALLE", "EDITBAZETT", "EditEXAMEN", "EDITFREQUENCE", "EDITMAXIMAL"})
        QTest::newRow(nom) << QString::fromLatin1(nom);
}

void tst_Principal::clicSurUnResultatNePrendPasLeFocus()
{
    QFETCH(QString, nom);
    // Gives the focus a known holder, which must still have it after the click.
    m_fenetre->XiButton5->setFocus();
    auto *champ = m_fenetre->findChild<QWidget *>(nom);
    QVERIFY(champ);
    // mouseClick() delivers to the widget it is given without looking for what lies under the
    // point. A field built from several widgets must therefore be clicked on its inner child,
    // where a user's click would land.
    QWidget *cible = champ->childAt(5, 5) ? champ->childAt(5, 5) : champ;
    QTest::mouseClick(cible, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_fenetre->XiButton5));
}

void tst_Principal::nomEnCapitales()
{
    m_fenetre->EditNOM->setFocus();
    // With everything selected, the first key typed replaces the existing name instead of adding
    // to it.
    m_fenetre->EditNOM->selectAll();
    QTest::keyClicks(m_fenetre->EditNOM, QStringLiteral("dupr"));
    // The accented letter is sent as a hand-made event carrying both key code and text. It is
    // lower case with no modifier, so a capital in the result can only come from the field, and
    // shows that conversion is not limited to plain ASCII.
    QKeyEvent eAigu(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(m_fenetre->EditNOM, &eAigu);
    QCOMPARE(m_fenetre->EditNOM->Text(), QStringLiteral("DUPRÉ"));
    // Puts the start-up name back for whatever test comes after.
    m_fenetre->EditNOM->setText(QStringLiteral("INTERVALLE"));
}

void tst_Principal::vagueAvance()
{
    const int avant = m_fenetre->WavePanel1->Offset();
    m_fenetre->WavePanel1->step();
    // The offset wraps round at 792, and 792 is added first because the remainder of a negative
    // number is negative in C++. Going from 780 to 3, for instance, gives (3 - 780 + 792) % 792 =
    // 15.
    QCOMPARE((m_fenetre->WavePanel1->Offset() - avant + 792) % 792, 15);
}

int main(int argc, char *argv[])
{
    // Comes before the application is built, so that anything it reads from the regional settings
    // while starting is already French. The expected dates and decimal commas rely on this.
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_Principal test;
    // The number of failed tests becomes the exit code, so zero means success for whatever
    // launched the program.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_principal.moc"
