#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// A private CUPS server for one test, so that printing is checked on the page a real
// print service writes, in each of the printer states the program must handle, without
// touching the machine's own printers.
class CupsPrive
{
public:
    enum class Etat {
        FileParDefaut,   // one queue writing PDF files, set as the default
        AucuneFile,      // a server with no queue
        FilesSansDefaut, // two queues, neither set as the default
        SansServeur,     // no server at all
        // One default queue, set up as real printers are; each prints through the filter that
        // applies copies, orientation and paper (pdftopdf) before writing the PDF.
        FileAuxReglagesContraires, // defaults of 2 copies, landscape, the manual feed
        FileLetterSeulement,       // a printer that takes Letter paper only
        // The default queue of FileParDefaut in a faulty state.
        FileQuiRefuse,        // rejecting jobs (cupsreject)
        FileArretee,          // stopped (cupsdisable): jobs wait in it
        ServeurFige,          // the server stopped by SIGSTOP: it takes connections, never answers
        SpoolNonInscriptible, // the server cannot write the documents it receives
    };

    // Names of the queues that demarrer() creates.
    static constexpr const char *kFile = "Korvelin_PDF";
    static constexpr const char *kAutreFile = "Korvelin_PDF_2";

    CupsPrive();
    ~CupsPrive();
    CupsPrive(const CupsPrive &) = delete;
    CupsPrive &operator=(const CupsPrive &) = delete;

    // Creates a fresh folder and server in the given state and points this process's
    // CUPS clients (Qt included) at it. False, with a warning saying why, on failure.
    bool demarrer(Etat etat);
    // Stops the server, removes its folder and restores the environment. Safe to repeat.
    void arreter();

    // Waits for the next job to be completed and returns a copy of the PDF it wrote,
    // unique to that job; empty when no job completed in time or the job failed. This thread's
    // events run meanwhile: the program's print goes on through them.
    QString attendreTravail(int delaiMs = 10000);
    // Every job the server has seen, completed or not; 0 without a server, -1 on error.
    int nombreTravaux();
    // The name of the job with the highest id; empty when there is none.
    QString nomDernierTravail();
    // The attributes of the job with the highest id, each as ipptool prints its value
    // ("copies" -> "1", "orientation-requested" -> "portrait"); empty when there is none.
    QMap<QString, QString> attributsDernierTravail();
    // Runs one of the CUPS commands (cupsenable, lpadmin...) against this server.
    bool commande(const QString &programme, const QStringList &arguments);
    // Lets a server stopped by ServeurFige go on; true when it was stopped.
    bool reprendreServeur();
    // The daemon's process id, 0 without a server.
    qint64 pidServeur() const;
    // The state of the job with the highest id as IPP names it ("pending", "completed",
    // "canceled"...); empty when there is none or the server does not answer.
    QString etatDernierTravail();

    QString dossier() const { return m_dossier; }
    QString prise() const;                      // the server's socket
    QStringList files() const { return m_files; }
    QString finJournal(int lignes = 20) const;  // the error log's last lines

private:
    struct Travail {
        int id = 0;
        QString etat;
        QString nom;
        bool aUnNom = false;
        QString file;
    };

    bool creerDossier();
    bool ecrireConfiguration() const;
    bool lancerServeur();
    bool attendrePrise(int delaiMs);
    bool creerFile(const QString &nom, const QString &ppd = QStringLiteral("korvelin.ppd"));
    bool preparerEtat(Etat etat);
    bool executer(const QString &programme, const QStringList &arguments, QString *sortie = nullptr) const;
    QList<Travail> lireTravaux(bool *ok = nullptr) const;
    QString nomDansJournalDesPages(int id) const;
    void pointerLesClients();
    void retablirEnvironnement();

    QString m_dossier;
    std::unique_ptr<QProcess> m_serveur;
    QStringList m_files;
    int m_dernierRendu = 0; // id of the last job attendreTravail() returned
    bool m_environnementModifie = false;
    bool m_fige = false;
    struct Variable {
        QByteArray nom;
        bool definie = false;
        QByteArray valeur;
    };
    QList<Variable> m_environnement;
};
