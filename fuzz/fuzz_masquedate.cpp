// The masked date field headless, with the main window's mask and any date separator:
// a text read from the field and written back gives the same text, it always fills the
// mask (ten characters, the separator at its two places), and changing the separator
// changes only those two places.
#include "Ecart.h"

#include "TFlatMaskEdit.h"

#include <QApplication>

#include <cstdlib>

namespace {

const QString kMasqueDate = QStringLiteral("!99/99/0000;1;_"); // the main window's date fields

// Both live until the process ends: destroyed at exit, after Qt's own statics, they would crash.
QApplication *g_application = nullptr;
TFlatMaskEdit *g_champ = nullptr;

// Tells what is wrong with a text read from the field, or nothing.
QString Defaut(const QString &texte, QChar separateur)
{
    if (texte.size() != 10)
        return QStringLiteral("length %1").arg(texte.size());
    if (texte.at(2) != separateur || texte.at(5) != separateur)
        return QStringLiteral("separators not in place");
    for (const int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        const QChar c = texte.at(i);
        if (c != u' ' && !(c >= u'0' && c <= u'9'))
            return QStringLiteral("position %1 holds neither a digit nor a blank").arg(i);
    }
    return {};
}

} // namespace

// The font library keeps what it read at start-up until the end; not the field's to answer for.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_application = new QApplication(*argc, *argv);
    g_champ = new TFlatMaskEdit;
    g_champ->setEditMask(kMasqueDate);
    g_champ->setMaxLength(10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *octets, std::size_t taille)
{
    if (taille < 4)
        return 0;
    // Two separators, as two UTF-16 code units, then the text.
    const QChar separateur(char16_t(octets[0] | (octets[1] << 8)));
    const QChar autre(char16_t(octets[2] | (octets[3] << 8)));
    const QString texte = TexteDesOctets(octets + 4, taille - 4);

    TFlatMaskEdit &champ = *g_champ;
    champ.setDateSeparator(separateur);
    champ.setText(texte);
    const QString lu = champ.Text();
    const QString entree = QStringLiteral("separator %1, text \"%2\"")
                               .arg(Visible(QString(separateur)), Visible(texte));
    if (const QString defaut = Defaut(lu, separateur); !defaut.isEmpty())
        Ecart("TFlatMaskEdit", entree, defaut, Visible(lu));
    champ.setText(lu);
    if (champ.Text() != lu)
        Ecart("TFlatMaskEdit", entree, Visible(lu), Visible(champ.Text()));

    champ.setDateSeparator(autre);
    QString attendu = lu;
    attendu[2] = attendu[5] = autre;
    if (champ.Text() != attendu)
        Ecart("TFlatMaskEdit (separator changed)", entree, Visible(attendu), Visible(champ.Text()));
    champ.setText(champ.Text());
    if (champ.Text() != attendu)
        Ecart("TFlatMaskEdit (separator changed, written back)", entree, Visible(attendu), Visible(champ.Text()));
    return 0;
}
