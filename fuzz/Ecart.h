#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A difference between the program and the fuzz target's own reading of the rule: printed,
// then the process aborts so that libFuzzer keeps the input as a crash.
[[noreturn]] inline void Ecart(const char *cible, const QString &entree, const QString &attendu, const QString &obtenu)
{
    std::fprintf(stderr, "ECART %s\n  entree  : %s\n  attendu : %s\n  obtenu  : %s\n", cible,
                 qPrintable(entree), qPrintable(attendu), qPrintable(obtenu));
    std::abort();
}

// A text with every character outside printable ASCII written as \uXXXX, for the reports.
inline QString Visible(const QString &texte)
{
    QString sortie;
    for (const QChar c : texte) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            sortie += c;
        else
            sortie += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return sortie;
}

// The fuzzer's bytes as a text: after a first byte 0 to 127, one character per byte
// (Latin-1, so that the dictionary's words stay whole); after a first byte of 128 or
// more, UTF-16 code units, two bytes each, lone surrogates and NUL included.
inline QString TexteDesOctets(const unsigned char *octets, std::size_t taille)
{
    if (taille == 0)
        return {};
    if (octets[0] < 128)
        return QString::fromLatin1(reinterpret_cast<const char *>(octets + 1), qsizetype(taille - 1));
    QString texte;
    for (std::size_t i = 1; i + 1 < taille; i += 2)
        texte += QChar(char16_t(octets[i] | (octets[i + 1] << 8)));
    return texte;
}
