// The fields of the main window show their text from its first character, what
// does not fit being cut at the right: the widest values the calculation can
// give, in the window's font and in a wider one, written by the program, reached
// by Tab and left again; and a long name typed by the user once the field is left.
#include "Application.h"
#include "CalculQT.h"
#include "Flottant.h"
#include "Principal.h"
#include "TextesValeurs.h"

#include "TFlatEdit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QSet>
#include <QTest>

namespace {

struct Resultat
{
    const char *nom;
    double ResultatsQT::*valeur;
};

const Resultat kResultats[] = {
    {"EDITINTERVALLE", &ResultatsQT::IntervalleRR},   {"EDITBAZETT", &ResultatsQT::QTcBazett},
    {"EDITFRIDERICIA", &ResultatsQT::QTcFridericia},  {"EDITHODGES", &ResultatsQT::QTcHodges},
    {"EDITKARJALAINEN", &ResultatsQT::QTcKarjalainen}, {"EDITRAUTAHARJU", &ResultatsQT::QTcRautaharju},
    {"EDITSAGIE", &ResultatsQT::QTcSagie},
};

// The spin fields' whole ranges.
constexpr int kFrequenceMin = 10;
constexpr int kFrequenceMax = 500;
constexpr int kQTMin = 50;
constexpr int kQTMax = 1000;
constexpr int kPasQT = 10;

// Wider than Liberation Sans, which stands in for the window's font.
const QString kPoliceLarge = QStringLiteral("DejaVu Sans");

QFont PoliceLarge()
{
    QFont police(kPoliceLarge);
    police.setPixelSize(11);
    return police;
}

// Every text Valider or a heart-rate change can write into each result field, over
// the whole ranges of the two spin fields; each one once.
std::vector<QSet<QString>> TextesPossibles()
{
    std::vector<QSet<QString>> textes(std::size(kResultats));
    for (int frequence = kFrequenceMin; frequence <= kFrequenceMax; ++frequence) {
        // The heart-rate change writes the unrounded quotient.
        textes[0].insert(TexteValeur(IntervalleRR(frequence)));
        for (int qt = kQTMin; qt <= kQTMax; qt += kPasQT) {
            ResultatsQT r;
            CalculerQTc(r, frequence, qt);
            for (std::size_t i = 0; i < std::size(kResultats); ++i)
                textes[i].insert(TexteValeur(r.*(kResultats[i].valeur)));
        }
    }
    return textes;
}

// The widest of `textes` in `police`; the first in order among equals.
QString PlusLarge(const QSet<QString> &textes, const QFont &police)
{
    const QFontMetrics mesure(police);
    QStringList tries = textes.values();
    tries.sort();
    QString plusLarge;
    int largeur = -1;
    for (const QString &texte : std::as_const(tries)) {
        if (const int l = mesure.horizontalAdvance(texte); l > largeur) {
            largeur = l;
            plusLarge = texte;
        }
    }
    return plusLarge;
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

} // namespace

class tst_ChampsLisibles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void resultatsMontrentLeurDebut_data();
    void resultatsMontrentLeurDebut();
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
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("police"); // empty: the window's own
    QTest::addColumn<int>("etat");       // 0 as written, 1 reached by Tab, 2 left again

    const QFont policeFenetre = m_fenetre->EDITBAZETT->font();
    const int largeur = m_fenetre->EDITBAZETT->width();
    const std::vector<QSet<QString>> possibles = TextesPossibles();
    for (const QString &police : {QString(), kPoliceLarge}) {
        const QFont mesure = police.isEmpty() ? policeFenetre : PoliceLarge();
        for (std::size_t i = 0; i < std::size(kResultats); ++i) {
            const QString texte = PlusLarge(possibles[i], mesure);
            // A text that fits is shown whole whatever the field does.
            if (Tient(texte, mesure, largeur))
                continue;
            for (int etat : {0, 1, 2}) {
                static const char *const kEtats[] = {"written", "reached by Tab", "left again"};
                QTest::addRow("%s, %s, %s, %s", police.isEmpty() ? "window font" : qPrintable(police),
                              kResultats[i].nom, qPrintable(texte), kEtats[etat])
                    << QString::fromLatin1(kResultats[i].nom) << texte << police << etat;
            }
        }
    }
}

void tst_ChampsLisibles::resultatsMontrentLeurDebut()
{
    QFETCH(QString, nom);
    QFETCH(QString, texte);
    QFETCH(QString, police);
    QFETCH(int, etat);

    auto *champ = m_fenetre->findChild<TFlatEdit *>(nom);
    QVERIFY(champ);
    const QFont avant = champ->font();
    if (!police.isEmpty())
        champ->setFont(PoliceLarge());
    TFlatEdit *ailleurs = m_fenetre->EditNOM;
    ComparerAuDebut(*champ, texte, [&] {
        if (etat == 0)
            return;
        ailleurs->setFocus(Qt::TabFocusReason);
        champ->setFocus(Qt::TabFocusReason);
        QVERIFY(champ->hasFocus());
        // Tab still selects the whole value, ready to be copied.
        QCOMPARE(champ->selectedText(), champ->text());
        if (etat == 2)
            ailleurs->setFocus(Qt::TabFocusReason);
    });
    if (etat != 0)
        ailleurs->setFocus(Qt::TabFocusReason);
    champ->setFont(avant);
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
    qunsetenv("LC_ALL");
    qputenv("LANG", "fr_FR.UTF-8");
    TApplication application(argc, argv);
    tst_ChampsLisibles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_champslisibles.moc"
