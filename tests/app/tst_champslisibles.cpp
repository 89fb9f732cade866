// The fields of the main window show their text from its first character, what
// does not fit being cut at the right: the widest values the calculation can
// give, in the window's font and in a wider one, written by the program, reached
// by Tab and left again; and a long name typed by the user once the field is left.
// A value in exponent form too wide for its field keeps its exponent in view, its
// mantissa rounded to the digits that fit.
#include "Application.h"
#include "Principal.h"
#include "Support.h"
#include "TextesValeurs.h"

#include "TFlatEdit.h"
#include "TFlatSpinEditInteger.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QTest>

namespace {

const char *const kResultats[] = {"EDITINTERVALLE", "EDITBAZETT",     "EDITFRIDERICIA", "EDITHODGES",
                                  "EDITKARJALAINEN", "EDITRAUTAHARJU", "EDITSAGIE"};

// Wider than Liberation Sans, which stands in for the window's font.
const QString kPoliceLarge = QStringLiteral("DejaVu Sans");

QFont PoliceLarge()
{
    QFont police(kPoliceLarge);
    police.setPixelSize(11);
    return police;
}

// Whether `texte` fits inside the field's border and margin; the line edit keeps
// one pixel for the caret after the text.
bool Tient(const QString &texte, const QFont &police, int largeurChamp)
{
    return QFontMetrics(police).horizontalAdvance(texte) + 1 <= largeurChamp - 2 * TFlatEdit::kFrameWidth;
}

// The longest start of `texte` that fits in the field.
QString DebutQuiTient(const TFlatEdit &champ, const QString &texte)
{
    QString debut = texte;
    while (!debut.isEmpty() && !Tient(debut, champ.font(), champ.width()))
        debut.chop(1);
    return debut;
}

// Where the first characters of `debut` stand, the field holding `texte` must look
// exactly as it does holding `debut` alone: nothing shifted, nothing hidden.
// `montrer` puts the field in the state under test after each write.
void ComparerAuDebut(TFlatEdit &champ, const QString &texte, const std::function<void()> &montrer)
{
    const QString debut = DebutQuiTient(champ, texte);
    QVERIFY2(debut.size() >= 2 && debut.size() < texte.size(), qPrintable(texte + QStringLiteral(" fits")));
    champ.setText(debut);
    montrer();
    if (QTest::currentTestFailed())
        return;
    const QImage attendu = champ.grab().toImage();
    champ.setText(texte);
    montrer();
    if (QTest::currentTestFailed())
        return;
    const QImage vu = champ.grab().toImage();

    // The last character of the start is left out: the next one may touch it.
    const int jusqua = TFlatEdit::kFrameWidth + QFontMetrics(champ.font()).horizontalAdvance(debut.chopped(1));
    const QRect zone(0, 0, jusqua, champ.height());
    QVERIFY2(vu.copy(zone) == attendu.copy(zone),
             qPrintable(QStringLiteral("\"%1\" does not show \"%2\" at its start").arg(texte, debut.chopped(1))));
}

// Puts the field in state `etat` (0 as written, 1 reached by Tab, 2 left again).
void Montrer(TFlatEdit &champ, TFlatEdit &ailleurs, int etat)
{
    if (etat == 0)
        return;
    ailleurs.setFocus(Qt::TabFocusReason);
    champ.setFocus(Qt::TabFocusReason);
    QVERIFY(champ.hasFocus());
    // Tab still selects the whole value, ready to be copied.
    QCOMPARE(champ.selectedText(), champ.text());
    if (etat == 2)
        ailleurs.setFocus(Qt::TabFocusReason);
}

} // namespace

class tst_ChampsLisibles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void resultatsMontrentLeurDebut_data();
    void resultatsMontrentLeurDebut();
    void exposantGardeALEcran_data();
    void exposantGardeALEcran();
    void nomTapeMontreSonDebutUneFoisQuitte_data();
    void nomTapeMontreSonDebutUneFoisQuitte();

private:
    TForm1 *m_fenetre = nullptr;
};

void tst_ChampsLisibles::initTestCase()
{
    QCOMPARE(QFontInfo(PoliceLarge()).family(), kPoliceLarge);
    m_fenetre = new TForm1;
    m_fenetre->show();
    QApplication::setActiveWindow(m_fenetre);
    QVERIFY(QTest::qWaitForWindowActive(m_fenetre));
}

void tst_ChampsLisibles::cleanupTestCase()
{
    delete m_fenetre;
}

void tst_ChampsLisibles::resultatsMontrentLeurDebut_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    QTest::addColumn<QString>("police"); // empty: the window's own
    QTest::addColumn<int>("etat");       // 0 as written, 1 reached by Tab, 2 left again

    // Found by running CalculerQTc and TexteValeur over every heart rate from 10 to 500
    // and every QT from 50 to 1000 in steps of 10, measuring each field's texts in both
    // fonts: these inputs give the widest plain text of each field (all fifteen digits,
    // with a sign or a leading zero), the same in either font; the exponent forms are
    // shortened instead (exposantGardeALEcran).
    // Fifteen digits alone fit in the window's font and are cut only in the wider one.
    struct Entree
    {
        int frequence, qt;
        const char *pourquoi;
        bool coupeDansLaPoliceDeLaFenetre;
    };
    const Entree entrees[] = {
        {10, 50, "fifteen digits for Bazett, Fridericia, Karjalainen", false},
        {11, 180, "widest Rautaharju -0,990990990990991, widest RR 5454,54545454545", true},
        // Sagie's exponent form, the only text cut in the window's font here, is checked apart.
        {35, 110, "the values beside Sagie's 1,00058850094342E-14", false},
        {10, 770, "the values beside Sagie's 5,55111512312578E-17", false},
    };
    static const char *const kEtats[] = {"written", "reached by Tab", "left again"};
    for (const QString &police : {QString(), kPoliceLarge})
        for (const Entree &e : entrees)
            for (int etat : {0, 1, 2})
                if (!police.isEmpty() || e.coupeDansLaPoliceDeLaFenetre)
                    QTest::addRow("%s, %d bpm, QT %d (%s), %s",
                                  police.isEmpty() ? "window font" : qPrintable(police), e.frequence, e.qt,
                                  e.pourquoi, kEtats[etat])
                        << e.frequence << e.qt << police << etat;
}

void tst_ChampsLisibles::resultatsMontrentLeurDebut()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    QFETCH(QString, police);
    QFETCH(int, etat);

    m_fenetre->EDITFREQUENCE->setText(QString::number(frequence));
    m_fenetre->EDITMAXIMAL->setText(QString::number(qt));
    m_fenetre->XiButton5Click();
    TFlatEdit *ailleurs = m_fenetre->EditNOM;
    int coupes = 0;
    for (const char *nom : kResultats) {
        auto *champ = m_fenetre->findChild<TFlatEdit *>(QString::fromLatin1(nom));
        QVERIFY(champ);
        const QFont avant = champ->font();
        if (!police.isEmpty())
            champ->setFont(PoliceLarge());
        const QString texte = champ->Text();
        // Exponent forms keep their exponent instead (exposantGardeALEcran).
        if (!texte.contains(u'E') && !Tient(texte, champ->font(), champ->width())) {
            ++coupes;
            ComparerAuDebut(*champ, texte, [&] { Montrer(*champ, *ailleurs, etat); });
            ailleurs->setFocus(Qt::TabFocusReason);
        }
        champ->setFont(avant);
        if (QTest::currentTestFailed())
            return;
    }
    // Each of these inputs gives at least one value wider than its field.
    QVERIFY(coupes > 0);
}

void tst_ChampsLisibles::exposantGardeALEcran_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    QTest::addColumn<QString>("police"); // empty: the window's own
    QTest::addColumn<int>("etat");
    QTest::addColumn<QString>("texte");    // what the program writes into Sagie's field
    QTest::addColumn<QString>("montre");   // what the field must show: the digits that fit, rounded
    QTest::addColumn<QString>("plusLong"); // one digit more, rounded: must not fit

    // The sweep of every heart rate from 10 to 500 and every QT from 50 to 1000 in steps
    // of 10 gives these two exponent forms only, both Sagie's, both too wide in either font.
    struct Entree
    {
        int frequence, qt;
        const char *police, *texte, *montre, *plusLong;
    };
    const Entree entrees[] = {
        {35, 110, "", "1,00058850094342E-14", "1,0005885009E-14", "1,00058850094E-14"},
        {10, 770, "", "5,55111512312578E-17", "5,55111512313E-17", "5,551115123126E-17"},
        {35, 110, "DejaVu Sans", "1,00058850094342E-14", "1,000588501E-14", "1,0005885009E-14"},
        {10, 770, "DejaVu Sans", "5,55111512312578E-17", "5,551115123E-17", "5,5511151231E-17"},
    };
    static const char *const kEtats[] = {"written", "reached by Tab", "left again"};
    for (const Entree &e : entrees)
        for (int etat : {0, 1, 2})
            QTest::addRow("%s, %d bpm, QT %d, %s", *e.police ? e.police : "window font", e.frequence, e.qt,
                          kEtats[etat])
                << e.frequence << e.qt << QString::fromLatin1(e.police) << etat << QString::fromLatin1(e.texte)
                << QString::fromLatin1(e.montre) << QString::fromLatin1(e.plusLong);
}

void tst_ChampsLisibles::exposantGardeALEcran()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    QFETCH(QString, police);
    QFETCH(int, etat);
    QFETCH(QString, texte);
    QFETCH(QString, montre);
    QFETCH(QString, plusLong);

    m_fenetre->EDITFREQUENCE->setText(QString::number(frequence));
    m_fenetre->EDITMAXIMAL->setText(QString::number(qt));
    m_fenetre->XiButton5Click();
    TFlatEdit *champ = m_fenetre->EDITSAGIE;
    TFlatEdit *ailleurs = m_fenetre->EditNOM;
    QCOMPARE(champ->Text(), texte);
    const QFont avant = champ->font();
    if (!police.isEmpty())
        champ->setFont(PoliceLarge());
    const auto retablir = qScopeGuard([&] {
        ailleurs->setFocus(Qt::TabFocusReason);
        champ->setFont(avant);
    });
    QVERIFY(!Tient(texte, champ->font(), champ->width()));
    QVERIFY(Tient(montre, champ->font(), champ->width()));
    QVERIFY(!Tient(plusLong, champ->font(), champ->width()));

    // The field holding the shortened text alone draws it whole, as any text that fits.
    champ->setText(montre);
    Montrer(*champ, *ailleurs, etat);
    if (QTest::currentTestFailed())
        return;
    const QImage attendu = champ->grab().toImage();
    champ->setText(texte);
    Montrer(*champ, *ailleurs, etat);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(champ->grab().toImage() == attendu,
             qPrintable(QStringLiteral("\"%1\" is not drawn as \"%2\"").arg(texte, montre)));
    // Only the drawing is shortened: the program, the report and a copy get the whole text.
    QCOMPARE(champ->Text(), texte);
    if (etat == 1)
        QCOMPARE(champ->selectedText(), texte);
}

void tst_ChampsLisibles::nomTapeMontreSonDebutUneFoisQuitte_data()
{
    QTest::addColumn<QString>("police");
    QTest::newRow("window font") << QString();
    QTest::newRow("wider font") << kPoliceLarge;
}

void tst_ChampsLisibles::nomTapeMontreSonDebutUneFoisQuitte()
{
    QFETCH(QString, police);
    TFlatEdit *nom = m_fenetre->EditNOM;
    const QFont avant = nom->font();
    if (!police.isEmpty())
        nom->setFont(PoliceLarge());
    const QString tape = QStringLiteral("DE LA TOUR D'AUVERGNE-LAURAGUAIS");
    ComparerAuDebut(*nom, tape, [&] {
        // Typed by the user, the whole text: the caret follows it to the end.
        const QString texte = nom->text();
        nom->setFocus(Qt::MouseFocusReason);
        nom->clear();
        QTest::keyClicks(nom, texte);
        QCOMPARE(nom->text(), texte);
        m_fenetre->EditPRENOM->setFocus(Qt::TabFocusReason);
    });
    nom->setText(QStringLiteral("INTERVALLE"));
    nom->setFont(avant);
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_ChampsLisibles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_champslisibles.moc"
