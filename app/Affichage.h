#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// Watches the creation of the application object: when Qt cannot open a display (DISPLAY
// unset or naming a server that does not answer, a Wayland socket that is gone, a platform
// plugin that cannot start), the process ends with exit code 1 and a French message on
// standard error that says so and how to run the program under a virtual X server, instead
// of Qt's English text and an abort. Qt's other messages of that time are passed on when the
// watch ends. Only one watch at a time.
class GardeAffichage
{
public:
    static constexpr int kCodeSansAffichage = 1;

    // `programme`: the command line's program name, repeated in the advice.
    explicit GardeAffichage(const char *programme);
    ~GardeAffichage();
    GardeAffichage(const GardeAffichage &) = delete;
    GardeAffichage &operator=(const GardeAffichage &) = delete;

    // The French message for a display that could not be opened.
    static std::string Message(const char *programme);

private:
    struct Retenu
    {
        QtMsgType type;
        std::string categorie;
        std::string texte;
    };

    static void Recevoir(QtMsgType type, const QMessageLogContext &contexte, const QString &texte);

    QtMessageHandler m_precedent = nullptr;
    std::string m_programme;
    std::vector<Retenu> m_retenus;
};
