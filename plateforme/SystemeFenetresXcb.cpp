#include "Fournisseurs.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QHash>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// An answer usually comes within a millisecond; a window manager busy on a loaded machine may
// take longer. Past this the window is placed as if it had no frame.
constexpr auto kAttenteReponse = std::chrono::milliseconds(500);
constexpr auto kPasAttente = std::chrono::milliseconds(2);

// _MOTIF_WM_HINTS, as the window managers read it: five 32-bit values.
struct IndicesMotif
{
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
    qint32 inputMode = 0;
    quint32 status = 0;
};
constexpr quint32 kMotifDecorations = 1u << 1; // the decorations field is set
constexpr quint32 kMotifBordure = 1u << 1;     // a border, and nothing else: no caption, no handle

struct Libere
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reponse = std::unique_ptr<T, Libere>;

xcb_connection_t *Connexion()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atome(xcb_connection_t *c, const char *nom)
{
    const Reponse<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(nom)), nom), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t Racine(xcb_connection_t *c, xcb_window_t fenetre)
{
    const Reponse<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, fenetre), nullptr));
    return r ? r->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool Prise(xcb_connection_t *c, xcb_window_t racine, xcb_atom_t demande)
{
    const Reponse<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, racine, Atome(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!r || r->format != 32)
        return false;
    const auto *atomes = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / int(sizeof(xcb_atom_t));
    return std::find(atomes, atomes + n, demande) != atomes + n;
}

std::optional<QMargins> MargesEcrites(xcb_connection_t *c, xcb_window_t fenetre, xcb_atom_t marges)
{
    const Reponse<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, fenetre, marges, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4 * 4)
        return std::nullopt;
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
}

// The window manager speaks in device pixels; the widgets in logical ones.
QMargins EnPixelsLogiques(const QMargins &marges, qreal rapport)
{
    return QMargins(qRound(marges.left() / rapport), qRound(marges.top() / rapport), qRound(marges.right() / rapport),
                    qRound(marges.bottom() / rapport));
}

// _MOTIF_WM_HINTS with the border alone, in place of Qt's hints that clear every decoration.
void DemanderBordure(xcb_connection_t *c, QWindow &fenetre)
{
    const xcb_atom_t atome = Atome(c, "_MOTIF_WM_HINTS");
    const IndicesMotif indices{kMotifDecorations, 0, kMotifBordure, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(fenetre.winId()), atome, atome, 32, 5, &indices);
    xcb_flush(c);
}

std::optional<QMargins> DemanderMarges(xcb_connection_t *c, const QWidget &modele)
{
    QWindow sonde;
    sonde.setFlags(modele.windowFlags());
    sonde.setMinimumSize(modele.minimumSize());
    sonde.setMaximumSize(modele.maximumSize());
    sonde.resize(modele.size());
    sonde.create();
    if (SansTitreAvecBordure(sonde.flags()))
        DemanderBordure(c, sonde);
    const auto fenetre = xcb_window_t(sonde.winId());
    const xcb_window_t racine = Racine(c, fenetre);
    const xcb_atom_t demande = Atome(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t marges = Atome(c, "_NET_FRAME_EXTENTS");
    if (racine == XCB_WINDOW_NONE || !Prise(c, racine, demande))
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = fenetre;
    message.type = demande;
    xcb_send_event(c, 0, racine, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    const auto fin = std::chrono::steady_clock::now() + kAttenteReponse;
    do {
        if (const auto ecrites = MargesEcrites(c, fenetre, marges))
            return EnPixelsLogiques(*ecrites, sonde.devicePixelRatio());
        std::this_thread::sleep_for(kPasAttente);
    } while (std::chrono::steady_clock::now() < fin);
    return std::nullopt;
}

// The X11 window manager, spoken to over Qt's own connection to the X server.
class Xcb final : public SystemeFenetres
{
public:
    void DemanderBordureSansTitre(QWindow &fenetre) override
    {
        if (xcb_connection_t *c = Connexion())
            DemanderBordure(c, fenetre);
    }

    bool CadreAnnonce() override
    {
        xcb_connection_t *c = Connexion();
        if (!c)
            return false;
        const xcb_screen_t *ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        return ecran && Prise(c, ecran->root, Atome(c, "_NET_FRAME_EXTENTS"));
    }

    std::optional<QMargins> MargesActuelles(const QWidget &fenetre) override
    {
        xcb_connection_t *c = Connexion();
        if (!c || !fenetre.windowHandle() || !fenetre.testAttribute(Qt::WA_Mapped))
            return std::nullopt;
        const auto ecrites = MargesEcrites(c, xcb_window_t(fenetre.winId()), Atome(c, "_NET_FRAME_EXTENTS"));
        if (!ecrites)
            return std::nullopt;
        return EnPixelsLogiques(*ecrites, fenetre.devicePixelRatioF());
    }

    std::optional<QMargins> MargesPrevues(const QWidget &fenetre) override
    {
        xcb_connection_t *c = Connexion();
        if (!c)
            return std::nullopt;
        // The window manager frames alike the windows of one kind: same flags, fixed size or not.
        const bool tailleFixe = fenetre.minimumSize() == fenetre.maximumSize();
        const quint64 genre = quint64(fenetre.windowFlags().toInt()) | (quint64(tailleFixe) << 32);
        const auto trouvee = m_connues.constFind(genre);
        if (trouvee != m_connues.cend())
            return *trouvee;
        const std::optional<QMargins> marges = DemanderMarges(c, fenetre);
        if (marges)
            m_connues.insert(genre, *marges);
        return marges;
    }

private:
    QHash<quint64, QMargins> m_connues;
};

} // namespace

SystemeFenetres &SystemeFenetresXcb()
{
    static Xcb xcb;
    return xcb;
}
