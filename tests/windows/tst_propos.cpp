/*
 * Checks the window that carries the credits, a line of fading text and two links: its geometry
 * and fonts, the fit of its texts, the fader's progress and the effect of clicks. For each row,
 * init installs a link opener that records addresses in m_ouvertes and then builds a new
 * TProposForm; cleanup undoes both in the reverse order. Most tests read the window without
 * opening it, whereas the click tests and the end of the fader test run it through
 * Support::OuvrirModal with a callback that acts while it is open. One test also ties the limits
 * quoted in the fading text to the results of ClasserQT.
 */
#include "Propos.h"

#include "CalculQT.h"
#include "Coordonnees.h"
#include "Support.h"

#include "TAsUrlLabel.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TTextFader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Stops at the first pixel that equals the colour exactly. Blended pixels at the edges of letters
// do not count, so a true result means at least one fully inked pixel; an image without pixels
// gives false.
bool ContientCouleur(const QImage &image, const QColor &couleur)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == couleur)
                return true;
    return false;
}

} // namespace

class tst_Propos : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void elements_data();
    void elements();
    void etiquettes_data();
    void etiquettes();
    void glyphesEntiers_data();
    void glyphesEntiers();
    void lignesDuFondu();
    void limitesAnnonceesSontCellesDuClassement();
    void fonduTourneFenetreCachee();
    void liens_data();
    void liens();
    void clicGaucheOuvreLeLien_data();
    void clicGaucheOuvreLeLien();
    void clicDroitSurUnLienFermeSansOuvrir_data();
    void clicDroitSurUnLienFermeSansOuvrir();

private:
    std::unique_ptr<TProposForm> m_fenetre;
    // Filled by the opener set in init, in the order of the calls, and emptied before each row so
    // that a test sees its own clicks alone.
    QList<QUrl> m_ouvertes;
};

void tst_Propos::init()
{
    m_ouvertes.clear();
    // The opener is set on the class, not on one label, so it outlasts any window. It captures
    // this, which is why cleanup has to take it away again.
    TAsUrlLabel::setOpener([this](const QUrl &url) { m_ouvertes.append(url); });
    m_fenetre = std::make_unique<TProposForm>();
}

void tst_Propos::cleanup()
{
    // The window goes first, so that its links keep the recording opener for as long as they
    // exist.
    m_fenetre.reset();
    TAsUrlLabel::setOpener({});
}

void tst_Propos::elements_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("cadre");
    // Starts 6 pixels left of the window and ends at x = -6 + 414 - 1 = 407.
    QTest::newRow("GradPan1 reaches past both side edges") << QStringLiteral("GradPan1") << QRect(-6, 0, 414, 64);
    QTest::newRow("GradPan2 stripe under the credits") << QStringLiteral("GradPan2") << QRect(-6, 170, 414, 10);
    QTest::newRow("TextFader1") << QStringLiteral("TextFader1") << QRect(26, 136, 349, 25);
    QTest::newRow("AsUrlLabel3 web site") << QStringLiteral("AsUrlLabel3") << QRect(143, 184, 206, 18);
    QTest::newRow("AsUrlLabel2 e-mail") << QStringLiteral("AsUrlLabel2") << QRect(135, 204, 200, 18);
    QTest::newRow("Image1 in the banner's client area") << QStringLiteral("Image1") << QRect(52, 7, 306, 45);
}

void tst_Propos::elements()
{
    QFETCH(QString, nom);
    QFETCH(QRect, cadre);
    // Looked up as a plain QWidget so that one table can serve panels, fader, links and logo. The
    // casts below then add the checks that belong to one type and are skipped for the others.
    const auto *element = m_fenetre->findChild<QWidget *>(nom);
    QVERIFY(element);
    QCOMPARE(element->geometry(), cadre);
    QVERIFY(element->isVisibleTo(m_fenetre.get()));
    if (const auto *panneau = qobject_cast<const TGradPan *>(element)) {
        QCOMPARE(panneau->parentWidget(), m_fenetre.get());
        QCOMPARE(panneau->ColorStart(), QColor(255, 255, 128));
        QCOMPARE(panneau->ColorEnd(), QColor(108, 108, 0));
        QCOMPARE(panneau->BackGroundEffect(), TBackGroundEffect::bdVertIn);
    }
    if (const auto *logo = qobject_cast<const TImage *>(element)) {
        // The expected place (52, 7) is relative to this client area, which is why the corner is
        // mapped to the window before its pixel is read.
        QCOMPARE(logo->parentWidget(), m_fenetre->GradPan1->ClientArea());
        QVERIFY(logo->Transparent());
        QCOMPARE(logo->Picture().size(), QSize(306, 45));
        // Black, keyed out, shows the banner behind the logo's bottom-left corner.
        const QImage image = m_fenetre->grab().toImage();
        const QPoint coin = logo->mapTo(m_fenetre.get(), QPoint(0, logo->height() - 1));
        QVERIFY(image.pixelColor(coin) != QColor(Qt::black));
    }
}

void tst_Propos::etiquettes_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("cadre"); // a box may grow downwards to its font's line
    QTest::addColumn<int>("hauteur");
    QTest::addColumn<bool>("gras");
    QTest::addColumn<Qt::Alignment>("alignement");
    QTest::addColumn<QString>("texte"); // empty: the credit text is ours, only its fit is checked

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    const Qt::Alignment gauche = Qt::AlignLeft | Qt::AlignTop;
    QTest::newRow("Label6 lead-in, bold") << QStringLiteral("Label6") << QRect(55, 72, 289, 22) << 16 << true << centre
                                          << QString();
    QTest::newRow("Label5 author, 21 px") << QStringLiteral("Label5") << QRect(55, 92, 289, 22) << 21 << false << centre
                                          << QString();
    QTest::newRow("Label2 profession") << QStringLiteral("Label2") << QRect(55, 116, 289, 22) << 16 << false << centre
                                       << QString();
    // This box and the next stand in front of the links and must leave them room: Label4 ends at x
    // = 60 + 77 - 1 = 136 and its link starts at 143; Label1 ends at 129 and its link starts at
    // 135.
    QTest::newRow("Label4 sized to its text") << QStringLiteral("Label4") << QRect(60, 184, 77, 19) << 16 << true
                                              << gauche << QStringLiteral("Site Web :");
    QTest::newRow("Label1 sized to its text") << QStringLiteral("Label1") << QRect(74, 204, 56, 19) << 16 << true
                                              << gauche << QStringLiteral("E mail :");
}

void tst_Propos::etiquettes()
{
    QFETCH(QString, nom);
    QFETCH(QRect, cadre);
    QFETCH(int, hauteur);
    QFETCH(bool, gras);
    QFETCH(Qt::Alignment, alignement);
    QFETCH(QString, texte);

    const auto *label = m_fenetre->findChild<QLabel *>(nom);
    QVERIFY(label);
    // Applies to the credit labels too: their wording is free, but they may not be blank.
    QVERIFY(!label->text().isEmpty());
    if (!texte.isEmpty())
        QCOMPARE(label->text(), texte);
    // Position and width are fixed, whereas the height is only a minimum, because the line height
    // of the font in use may need more than the box in the table.
    QCOMPARE(label->pos(), cadre.topLeft());
    QCOMPARE(label->width(), cadre.width());
    QVERIFY(label->height() >= cadre.height());
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pixelSize(), hauteur);
    QCOMPARE(label->font().bold(), gras);
    QCOMPARE(label->alignment(), alignement);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(!label->wordWrap());
    QVERIFY(!label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    // One row: the whole text within the label's width.
    QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
             qPrintable(label->text()));
}

void tst_Propos::glyphesEntiers_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("texte"); // empty: the label's own
    // Two rows for each of the five labels: one with the text it shows, one with a sample that has
    // accented capitals and letters reaching below the baseline.
    for (const char *nom : {"Label6", "Label5", "Label2", "Label4", "Label1"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, its text").arg(QLatin1String(nom)))) << QString::fromLatin1(nom)
                                                                                         << QString();
        // The credit texts are ours to change: the box holds the font's highest and lowest glyphs.
        QTest::newRow(qPrintable(QStringLiteral("%1, accents and descenders").arg(QLatin1String(nom))))
            << QString::fromLatin1(nom) << QStringLiteral("ÉÇgjpqy");
    }
}

void tst_Propos::glyphesEntiers()
{
    QFETCH(QString, nom);
    QFETCH(QString, texte);
    const auto *label = m_fenetre->findChild<QLabel *>(nom);
    QVERIFY(label);
    // The label itself keeps its text; the sample is only drawn on the image below, with the
    // label's font, alignment and box size.
    if (texte.isEmpty())
        texte = label->text();

    // The text drawn as the label draws it, with room around the box: no ink may fall outside.
    constexpr int kMarge = 12;
    // The box begins at image row 12, so a label 22 pixels high gives an image of 46 rows. The
    // width has no margin, as only the vertical fit is measured here.
    QImage image(label->width(), label->height() + 2 * kMarge, QImage::Format_ARGB32);
    // On a fully transparent ground, any pixel with some alpha is ink, including the faint edges
    // of antialiased letters.
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    peintre.setFont(label->font());
    peintre.setPen(Qt::black);
    peintre.drawText(QRect(0, kMarge, label->width(), label->height()), int(label->alignment()), texte);
    peintre.end();
    int haut = -1, bas = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                if (haut < 0)
                    haut = y - kMarge;
                // Rows are visited from top to bottom, so the last value kept is the lowest inked
                // row, counted from the top of the box. Ink down to image row 33 gives 21, the
                // last row of a box 22 high.
                bas = y - kMarge;
            }
    QVERIFY(bas >= 0); // something was drawn
    // A row of the font, ascent and descent, fits the box whatever the hinting and the glyphs.
    QVERIFY2(label->fontMetrics().height() <= label->height(),
             qPrintable(QStringLiteral("a %1-pixel line in a box %2 high").arg(label->fontMetrics().height()).arg(label->height())));
    QVERIFY2(haut >= 0 && bas < label->height(),
             qPrintable(QStringLiteral("ink from row %1 to %2 in a box %3 high").arg(haut).arg(bas).arg(label->height())));
}

void tst_Propos::lignesDuFondu()
{
    const TTextFader *fondu = m_fenetre->TextFader1;
    QCOMPARE(fondu->font().family(), QStringLiteral("Arial"));
    QCOMPARE(fondu->font().pixelSize(), 13);
    QVERIFY(!fondu->font().bold());
    QCOMPARE(fondu->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(fondu->Alignment(), Qt::AlignHCenter);
    QVERIFY(fondu->WordWrap());
    QVERIFY(fondu->Transparent());
    QVERIFY(fondu->Active());
    QCOMPARE(fondu->LineDelay(), 1250);
    QCOMPARE(fondu->FadeDelay(), 30);
    QCOMPARE(fondu->FadeStep(), 4);
    QCOMPARE(fondu->RepeatCount(), 0);

    const QStringList lignes = fondu->Lines();
    QCOMPARE(lignes.size(), 9);
    // A set drops duplicates, so a size of 9 means that no line is repeated.
    QCOMPARE(QSet<QString>(lignes.cbegin(), lignes.cend()).size(), 9);
    const QFontMetrics mesure(fondu->font());
    for (const QString &ligne : lignes) {
        QVERIFY(!ligne.trimmed().isEmpty());
        // Wrapped to the fader's width, it still takes a single row.
        const QRect place = mesure.boundingRect(QRect(0, 0, fondu->width(), 1000), Qt::TextWordWrap, ligne);
        // A line that wrapped would be at least two rows high. The 1000-pixel rectangle leaves
        // room for that, so the wrap shows up in the height.
        QVERIFY2(place.height() == mesure.height() && place.height() <= fondu->height(), qPrintable(ligne));
        // Needed beside the height check: a single long word has no place to break, so it would
        // stay on one row and still run past the fader's width.
        QVERIFY2(mesure.horizontalAdvance(ligne) <= fondu->width(), qPrintable(ligne));
    }
}

// The fading line states the classification's limits: they must be the ones the
// program applies, so that the window tells the truth when they change.
void tst_Propos::limitesAnnonceesSontCellesDuClassement()
{
    // The lines are joined so that each sentence is found on whichever line it stands. The
    // patterns contain no line break, so a sentence split over two lines would not match.
    const QString lignes = m_fenetre->TextFader1->Lines().join(u'\n');
    const QRegularExpressionMatch court =
        QRegularExpression(QStringLiteral("court sous (\\d+) ms")).match(lignes);
    const QRegularExpressionMatch long_ =
        QRegularExpression(QStringLiteral("long au-del\u00e0 de (\\d+) ms \\(homme\\), (\\d+) ms \\(femme\\)"))
            .match(lignes);
    // Both matches are required before the numbers are read: a capture from a failed match is
    // empty and would convert to 0.
    QVERIFY2(court.hasMatch() && long_.hasMatch(), qPrintable(lignes));
    const double limiteCourt = court.captured(1).toDouble();
    // The pattern has two captures, the man's limit first and the woman's second.
    const double limiteHomme = long_.captured(1).toDouble();
    const double limiteFemme = long_.captured(2).toDouble();
    constexpr double kPas = 1e-9; // just past a limit, far below the values' precision

    // These strings are passed to ClasserQT as the sex, so they must be spelled the way it
    // expects. The accented letter is written as an escape.
    const std::string homme = "Masculin", femme = "F\u00e9minin";
    for (const std::string &sexe : {homme, femme}) {
        // The text gives a single lower limit, so it is tested for both sexes. Between 256 and 512
        // neighbouring doubles lie less than 1e-13 apart, so subtracting 1e-9 from a limit in that
        // range really gives a smaller number.
        QCOMPARE(ClasserQT(limiteCourt - kPas, sexe), ClasseQT::Court);
        QCOMPARE(ClasserQT(limiteCourt, sexe), ClasseQT::Normal); // "sous": the limit itself is normal
    }
    // The upper limits differ by sex, so each one is tested with its own.
    QCOMPARE(ClasserQT(limiteHomme, homme), ClasseQT::Normal); // "au-del\u00e0": the limit itself is normal
    QCOMPARE(ClasserQT(limiteHomme + kPas, homme), ClasseQT::Long);
    QCOMPARE(ClasserQT(limiteFemme, femme), ClasseQT::Normal);
    QCOMPARE(ClasserQT(limiteFemme + kPas, femme), ClasseQT::Long);
}

void tst_Propos::fonduTourneFenetreCachee()
{
    TTextFader *fondu = m_fenetre->TextFader1;
    QVERIFY(!m_fenetre->isVisible());
    // Its clock runs from the window's creation; the window never shown, it sleeps meanwhile.
    QVERIFY(fondu->Active());
    QCOMPARE(fondu->LineIndex(), -1);

    // The steps are called by hand, and no event loop runs in between, so the count of steps is
    // exact and the test need not wait for real time to pass.
    fondu->step();
    QCOMPARE(fondu->LineIndex(), 0);
    QCOMPARE(fondu->CurrentText(), fondu->Lines().first());
    // With the step above this makes 25, and 25 times the FadeStep of 4 gives the progress of 100
    // expected below.
    for (int pas = 1; pas < 25; ++pas)
        fondu->step();
    QCOMPARE(fondu->Progress(), 100);
    // Once a line is fully shown, the interval is the LineDelay of 1250 and no longer the
    // FadeDelay of 30.
    QCOMPARE(fondu->Interval(), 1250);
    const QImage image = fondu->image();
    QVERIFY(ContientCouleur(image, QColor(Qt::black)));
    // The corner has no ink and must show the window's background, since the fader is transparent.
    QCOMPARE(image.pixelColor(0, 0), m_fenetre->palette().color(QPalette::Button));

    // Three lines on, still hidden: showing the window goes on from there.
    for (int pas = 0; pas < 3 * 25; ++pas)
        fondu->step();
    QCOMPARE(fondu->LineIndex(), 3);
    QVERIFY(!m_fenetre->isVisible());
    // Starts at a value the fader cannot have by now, so the comparison fails if the callback is
    // not run. The index is read inside the callback, while the window is open.
    int ligneOuverte = -1;
    Support::OuvrirModal(*m_fenetre, [&] { ligneOuverte = fondu->LineIndex(); });
    QCOMPARE(ligneOuverte, 3);
    QVERIFY(fondu->Active());
}

void tst_Propos::liens_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prefixe");
    QTest::addColumn<QColor>("survol");
    QTest::addColumn<TTextLayout>("placement");
    QTest::addColumn<QString>("configuree"); // the address the build was configured with
    // The web address is opened as it is displayed, so its prefix is empty; the e-mail address is
    // displayed bare and gets its mailto: scheme in the URL alone.
    QTest::newRow("web site: navy, top") << QStringLiteral("AsUrlLabel3") << QString() << QColor(0, 0, 128)
                                         << TTextLayout::tlTop << QString::fromUtf8(Coordonnees::kSiteWeb);
    QTest::newRow("e-mail: maroon, centre") << QStringLiteral("AsUrlLabel2") << QStringLiteral("mailto:")
                                            << QColor(128, 0, 0) << TTextLayout::tlCenter
                                            << QString::fromUtf8(Coordonnees::kCourriel);
}

void tst_Propos::liens()
{
    QFETCH(QString, nom);
    QFETCH(QString, prefixe);
    QFETCH(QColor, survol);
    QFETCH(TTextLayout, placement);
    QFETCH(QString, configuree);

    auto *lien = m_fenetre->findChild<TAsUrlLabel *>(nom);
    QVERIFY(lien);
    const QString adresse = lien->Caption();
    QCOMPARE(adresse, configuree);
    QCOMPARE(lien->Url(), prefixe + adresse);
    QCOMPARE(lien->HoverCaption(), adresse);
    // Strict parsing refuses characters that the default tolerant mode would quietly repair, such
    // as a stray blank in the configured address.
    QVERIFY(QUrl(lien->Url(), QUrl::StrictMode).isValid());

    QCOMPARE(lien->font().family(), QStringLiteral("Arial"));
    QCOMPARE(lien->font().pixelSize(), 16);
    QVERIFY(!lien->font().bold());
    QVERIFY(!lien->font().underline());
    QCOMPARE(lien->FontColor(), QColor(Qt::black));
    QCOMPARE(lien->HoverFont().pixelSize(), 16);
    QVERIFY(lien->HoverFont().underline());
    QCOMPARE(lien->HoverFontColor(), survol);
    QCOMPARE(lien->Alignment(), Qt::AlignLeft);
    QCOMPARE(lien->HoverAlignment(), Qt::AlignLeft);
    QCOMPARE(lien->Layout(), placement);
    QCOMPARE(lien->HoverLayout(), placement);
    QCOMPARE(lien->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(QFontMetrics(lien->font()).horizontalAdvance(adresse) <= lien->width());
    // Measured again with the hover font, as its text must fit the same box.
    QVERIFY(QFontMetrics(lien->HoverFont()).horizontalAdvance(adresse) <= lien->width());

    // Black at rest, the hover colour under the pointer, black again once it has left.
    QVERIFY(!ContientCouleur(lien->grab().toImage(), survol));
    // The events are sent directly, so the real pointer plays no part. sendEvent returns after the
    // label has handled the event, and the grab that follows already shows the new state.
    QEvent entree(QEvent::Enter);
    QApplication::sendEvent(lien, &entree);
    QVERIFY(ContientCouleur(lien->grab().toImage(), survol));
    QEvent sortie(QEvent::Leave);
    QApplication::sendEvent(lien, &sortie);
    const QImage repos = lien->grab().toImage();
    QVERIFY(!ContientCouleur(repos, survol));
    QVERIFY(ContientCouleur(repos, QColor(Qt::black)));
}

void tst_Propos::clicGaucheOuvreLeLien_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("blancs"); // put around the address before the click
    QTest::newRow("web site") << QStringLiteral("AsUrlLabel3") << QString();
    QTest::newRow("e-mail") << QStringLiteral("AsUrlLabel2") << QString();
    QTest::newRow("web site, blanks around the address") << QStringLiteral("AsUrlLabel3") << QStringLiteral("  ");
    QTest::newRow("e-mail, blanks around the address") << QStringLiteral("AsUrlLabel2") << QStringLiteral(" ");
}

void tst_Propos::clicGaucheOuvreLeLien()
{
    QFETCH(QString, nom);
    QFETCH(QString, blancs);
    auto *lien = m_fenetre->findChild<TAsUrlLabel *>(nom);
    QVERIFY(lien);
    // Kept before the blanks are added, because it is the address the opener is expected to
    // receive.
    const QString adresse = lien->Url();
    lien->setUrl(blancs + adresse + blancs);

    bool ouverte = false;
    const Support::Ouverture ouverture = Support::OuvrirModal(*m_fenetre, [&] {
        // The text is left-aligned, so a point 5 pixels in at half height lies at the start of the
        // link.
        QTest::mouseClick(lien, Qt::LeftButton, {}, QPoint(5, lien->height() / 2));
        // Read inside the callback, because the window is closed by the time OuvrirModal returns.
        ouverte = m_fenetre->isVisible();
    });
    // The list must hold exactly one entry, equal to the address without blanks: no second opening
    // for one click, and no blanks passed on.
    QCOMPARE(m_ouvertes, QList<QUrl>{QUrl(adresse)});
    QVERIFY(ouverte);
    QCOMPARE(ouverture.resultat, Support::kLaisseeOuverte); // still open until the test closed it
}

void tst_Propos::clicDroitSurUnLienFermeSansOuvrir_data()
{
    QTest::addColumn<QString>("nom");
    QTest::newRow("web site") << QStringLiteral("AsUrlLabel3");
    QTest::newRow("e-mail") << QStringLiteral("AsUrlLabel2");
}

void tst_Propos::clicDroitSurUnLienFermeSansOuvrir()
{
    QFETCH(QString, nom);
    auto *lien = m_fenetre->findChild<TAsUrlLabel *>(nom);
    QVERIFY(lien);
    const Support::Ouverture ouverture = Support::OuvrirModal(*m_fenetre, [lien] {
        QTest::mouseClick(lien, Qt::RightButton, {}, QPoint(5, lien->height() / 2));
        Support::ClicDroit(lien);
    });
    // Rejected shows that the click itself closed the window; had it stayed open, the result would
    // be kLaisseeOuverte, as in the left-click test.
    QCOMPARE(ouverture.resultat, int(QDialog::Rejected));
    QVERIFY(!m_fenetre->isVisible());
    // The right button goes down on a link, yet the opener must not have been called.
    QVERIFY(m_ouvertes.isEmpty());
}

QTEST_MAIN(tst_Propos)
#include "tst_propos.moc"
