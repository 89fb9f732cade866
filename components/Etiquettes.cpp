/*
 * Builds one label from the values it is given; the parent, when there is one, owns and deletes
 * it.
 */
#include "Etiquettes.h"

QLabel *CreerEtiquette(QWidget *parent, const char *nom, const QRect &cadre, const QFont &police,
                       const QColor &couleur, Qt::Alignment alignement, const char *texte)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(nom));
    label->setGeometry(cadre);
    // Qt's default format would render a text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(police);
    // Given no valid colour, the label sets no palette of its own and keeps inheriting its text
    // colour.
    if (couleur.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, couleur);
        label->setPalette(palette);
    }
    label->setAlignment(alignement);
    if (texte)
        label->setText(QString::fromUtf8(texte));
    return label;
}
