#pragma once

#include "Patient.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// One record of a CSV file (RFC 4180): its fields, as bytes, and the line it starts on.
struct EnregistrementCsv
{
    qsizetype ligne = 0;
    QList<QByteArray> champs;
    std::optional<QString> erreur; // a quote left open, text after a closing quote
};

// The records of a CSV file: a UTF-8 byte order mark is skipped, lines end with LF or CRLF,
// fields may be quoted (a quote doubled inside); the separator is ';' or ',', whichever comes
// first outside quotes on the first line (';' when neither does).
class LecteurCsv
{
public:
    explicit LecteurCsv(QByteArrayView contenu);
    char separateur() const { return m_separateur; }
    // The next record; false at the end of the file.
    bool suivant(EnregistrementCsv &enregistrement);

private:
    QByteArrayView m_texte;
    qsizetype m_position = 0;
    qsizetype m_ligne = 1;
    char m_separateur = ';';
};

// A field for a results table with `separateur`: quoted when it holds the separator, a quote
// or a line end.
QByteArray ChampCsv(const QString &texte, char separateur);

// A batch of patients read from a CSV file whose header names the columns (NomDonnee), in any
// order; a missing column takes the value of `defaut`. One PDF per good row in `dossier`
// (named as the window's save offer names it, made unique when two rows would give one name),
// and, with `resultats`, a table of the inputs, RR, the six QTc texts and the class
// ('-' for standard output). A bad row is reported on standard error with its line number and
// reason and writes nothing; the others go on. On a terminal, a progress line on standard error.
struct CommandeLot
{
    QByteArray lot;
    std::optional<QByteArray> dossier;
    std::optional<QByteArray> resultats;
    Patient defaut;
};

// Exit code: 0 when every row was done, 2 when the file or a row was refused, 1 when a file
// could not be written.
int ExecuterLot(const CommandeLot &commande);
