/*
 * Holds back Qt's messages while the application object is being created. The constructor swaps in
 * Recevoir as Qt's message handler; Recevoir stores ordinary messages and, on a fatal one, prints
 * the text built by Message and ends the process. If creation succeeds, the destructor puts the
 * former handler back and replays what was stored, in order of arrival.
 */
#include "Affichage.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

GardeAffichage *g_garde = nullptr;

} // namespace

GardeAffichage::GardeAffichage(const char *programme)
    : m_programme(programme && *programme ? programme : "korvelin")
{
    // Set before the handler is installed, since Recevoir reads g_garde without a null test; the
    // destructor undoes the two steps in the reverse order.
    g_garde = this;
    m_precedent = qInstallMessageHandler(&GardeAffichage::Recevoir);
}

GardeAffichage::~GardeAffichage()
{
    qInstallMessageHandler(m_precedent);
    g_garde = nullptr;
    for (const Retenu &r : m_retenus) {
        const QMessageLogContext contexte(nullptr, 0, nullptr, r.categorie.c_str());
        const QString texte = QString::fromStdString(r.texte);
        if (m_precedent)
            m_precedent(r.type, contexte, texte);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(r.type, contexte, texte)));
    }
}

std::string GardeAffichage::Message(const char *programme)
{
    const char *plateforme = std::getenv("QT_QPA_PLATFORM");
    const char *affichage = std::getenv("DISPLAY");
    std::string lequel;
    // With QT_QPA_PLATFORM=wayland the platform is named even if DISPLAY is set; unset, empty or
    // xcb leaves DISPLAY as the cause to report.
    if (plateforme && *plateforme && std::string(plateforme) != "xcb")
        lequel = std::string("la plateforme graphique \u00ab\u202f") + plateforme + "\u202f\u00bb n'a pas pu d\u00e9marrer";
    else if (affichage && *affichage)
        lequel = std::string("DISPLAY vaut \u00ab\u202f") + affichage + "\u202f\u00bb et ce serveur ne r\u00e9pond pas";
    else
        lequel = "la variable DISPLAY n'est pas d\u00e9finie";
    return "KORVELIN 1.0\u202f: aucun affichage n'a pu \u00eatre ouvert (" + lequel + ").\n"
           "Pour lancer le programme sans \u00e9cran, dans un serveur X virtuel\u202f:\n"
           "    xvfb-run -a " + std::string(programme) + "\n";
}

void GardeAffichage::Recevoir(QtMsgType type, const QMessageLogContext &contexte, const QString &texte)
{
    if (type == QtFatalMsg) {
        // Qt gives up here and would abort once this handler returns.
        const std::string message = Message(g_garde->m_programme.c_str());
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
        // _Exit runs no destructors, so the messages stored so far are dropped here, not replayed.
        std::_Exit(kCodeSansAffichage);
    }
    g_garde->m_retenus.push_back({type, contexte.category ? contexte.category : "", texte.toStdString()});
}
