#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

class TForm1;

// The inputs of one patient, held as the main window's fields show them, for the command line
// and the batch: each text is checked as it is read, so that what reaches the window or the
// results is what the window could hold.
struct Patient
{
    QString nom;       // in capitals, as the name field writes it
    QString prenom;
    QString naissance; // jj/mm/aaaa with the regional date separator
    QString examen;
    QString sexe;      // an item of the sex list, as it is written there
    int frequence = 0; // bpm
    int qt = 0;        // ms

    bool operator==(const Patient &) const = default;
};

// The values a patient can be given, each with its name on the command line and in a batch's
// header.
enum class Donnee { Nom, Prenom, Naissance, Examen, Sexe, Frequence, Qt };
inline constexpr Donnee kDonnees[] = {Donnee::Nom,  Donnee::Prenom,    Donnee::Naissance, Donnee::Examen,
                                      Donnee::Sexe, Donnee::Frequence, Donnee::Qt};
QString NomDonnee(Donnee donnee);
std::optional<Donnee> DonneeNommee(QStringView nom);

// Bounds of the two whole numbers, those of the window's fields.
inline constexpr int kFrequenceMin = 10, kFrequenceMax = 500;
inline constexpr int kQtMin = 50, kQtMax = 1000;

// Reads `texte` (UTF-8) as `donnee` of `patient`. The reason in French when it is refused,
// the value quoted as TexteLisible shows it; `patient` is then unchanged.
std::optional<QString> LireDonnee(Patient &patient, Donnee donnee, QByteArrayView texte);

// A text quoted as the program's messages quote values: « texte ».
QString Guillemets(const QString &texte);

// The inputs the window holds, and the window given those of `patient`.
Patient PatientDeLaFenetre(const TForm1 &fiche);
void RemplirLaFenetre(TForm1 &fiche, const Patient &patient);

// The file name under which the report is saved: the name, the first name and the examination
// date, with the characters a file name cannot hold replaced by hyphens.
QString NomDuRapportPdf(const QString &nom, const QString &prenom, const QString &examen);
