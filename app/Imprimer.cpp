// The main window's Imprimer action.
#include "Principal.h"

#include "Dialogues.h"
#include "Erreurs.h"
#include "Gestionnaire.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Patient.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TQRLabel.h"
#include "TextesValeurs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace {

// True when the results on the window were not computed from the heart rate and QT it shows:
// printing them as they stand would put on paper values that belong to other inputs.
bool PagePerimee(const TForm1 &fiche)
{
    const std::array<const TFlatEdit *, 6> resultats{fiche.EDITBAZETT, fiche.EDITFRIDERICIA, fiche.EDITHODGES,
                                                     fiche.EDITKARJALAINEN, fiche.EDITRAUTAHARJU, fiche.EDITSAGIE};
    if (std::all_of(resultats.begin(), resultats.end(), [](const TFlatEdit *e) { return e->Text().isEmpty(); }))
        return false; // after Annuler there is nothing to bring up to date
    const auto differe = [](const QString &texte, double valeur) {
        try {
            return double(EntierDuTexte(texte)) != valeur;
        } catch (const EConvertError &) {
            return true; // Valider reports the bad input itself
        }
    };
    return differe(fiche.EDITFREQUENCE->Text(), fiche.ResultatsQT.Frequence)
           || differe(fiche.EDITMAXIMAL->Text(), fiche.ResultatsQT.QTMesure);
}

// The file name the save dialog proposes: the patient's name and the examination date.
QString NomDuRapportPdf(const TForm1 &fiche)
{
    return ::NomDuRapportPdf(fiche.EditNOM->Text(), fiche.EditPRENOM->Text(), fiche.EditEXAMEN->Text());
}

// The page could not be printed: says why and offers the same page as a PDF file instead.
void ProposerLeRapportEnPdf(TForm1 &fiche, const QString &raison)
{
    if (!ProposerApresEchec(MessageErreur(raison) + QStringLiteral("\n\nEnregistrer le rapport au format PDF\u202F?")))
        return;
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(dossier).exists())
        dossier = QDir::homePath();
    const QString chemin = QFileDialog::getSaveFileName(&fiche, QStringLiteral("Enregistrer le rapport au format PDF"),
                                                        QDir(dossier).filePath(NomDuRapportPdf(fiche)),
                                                        QStringLiteral("Documents PDF (*.pdf)"));
    if (chemin.isEmpty())
        return;
    QString erreur;
    if (!QuickReportImage->EnregistrerPdf(chemin, &erreur))
        AfficherErreur(erreur);
}

} // namespace

void TForm1::XiButton1Click()
{
    // While a page is produced the window still takes input: a second click, or the Return
    // that follows the answer, must not ask a question whose "&Oui" could print nothing.
    if (QuickReportImage->Producing())
        return;
    if (!DemanderConfirmation(QStringLiteral("Imprimer le contenu de la fiche en cours ?         ")))
        return;
    if (PagePerimee(*this))
        XiButton5Click();

    // The page is the one of this answer: the texts and the chart as they stand now, whatever
    // the window shows by the time the printer is found.
    RemplirLeRapport();
    TQuickReportImage &rapport = *QuickReportImage;
    rapport.Print();
    // The end never comes before Print() returns: it is an event of a later turn of the loop.
    connect(&rapport, &TQuickRep::PrintEnded, this, Gestionnaire(this, &TForm1::ImpressionTerminee),
            Qt::SingleShotConnection);
}

void TForm1::ImpressionTerminee(const FinImpression &fin)
{
    switch (fin.genre) {
    case FinImpression::Genre::Remise:
        if (!fin.message.isEmpty())
            AfficherInformation(fin.message);
        break;
    case FinImpression::Genre::Echec:
    case FinImpression::Genre::SortInconnu: ProposerLeRapportEnPdf(*this, fin.message); break;
    case FinImpression::Genre::SansDefaut:
    case FinImpression::Genre::Memoire: AfficherErreur(fin.message); break;
    case FinImpression::Genre::Abandon: break;
    }
}

void TForm1::RemplirLeRapport() const
{
    TQuickReportImage &rapport = *QuickReportImage;
    rapport.QRLabel2->setText(EditNOM->Text());
    rapport.QRLabel3->setText(EditPRENOM->Text());
    rapport.QRLabel4->setText(EditNAISSANCE->Text());
    rapport.QRLabel5->setText(EditEXAMEN->Text());
    rapport.QRLabel38->setText(COMBOSEX->Text());
    rapport.QRLabel39->setText(EDITFREQUENCE->Text());
    rapport.QRLabel40->setText(EDITINTERVALLE->Text());
    rapport.QRLabel41->setText(EDITMAXIMAL->Text());
    rapport.QRLabel8->setText(EDITBAZETT->Text());
    rapport.QRLabel10->setText(EDITFRIDERICIA->Text());
    rapport.QRLabel12->setText(EDITHODGES->Text());
    rapport.QRLabel18->setText(EDITKARJALAINEN->Text());
    rapport.QRLabel6->setText(EDITRAUTAHARJU->Text());
    rapport.QRLabel33->setText(EDITSAGIE->Text());

    // The report prints the chart of this window as it is now, whichever window set it was
    // made for.
    rapport.FigerSourceChart(*Chart2);
}
