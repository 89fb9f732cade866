#include "Fournisseurs.h"
#include "SystemeFenetres.h"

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

#include <poll.h>

namespace {

// An answer usually comes within a millisecond; a window manager busy on a loaded machine may
// take longer. Past this the window is placed as if it had no frame, and later windows of the
// same kind are placed so at once, without asking again.
constexpr auto kAttenteReponse = std::chrono::milliseconds(500);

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

// A connection of our own to the X server, on which the window manager's answer is awaited as
// an event (PropertyNotify): the events of Qt's connection are read by Qt's event thread and
// reach only the event loop, which the interface thread must not run from here.
class Ecoute
{
public:
    Ecoute() = default;
    Ecoute(const Ecoute &) = delete;
    Ecoute &operator=(const Ecoute &) = delete;
    ~Ecoute()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Opened at the first request, on the display Qt was pointed at by DISPLAY; nullptr if it cannot be.
    xcb_connection_t *connexion()
    {
        if (!m_essayee) {
            m_essayee = true;
            m_c = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(m_c)) {
                xcb_disconnect(m_c);
                m_c = nullptr;
            }
        }
        return m_c;
    }

private:
    xcb_connection_t *m_c = nullptr;
    bool m_essayee = false;
};

// Drops what the connection holds from earlier requests (a late answer about a probe gone since).
void Vider(xcb_connection_t *e)
{
    while (xcb_generic_event_t *ev = xcb_poll_for_event(e))
        std::free(ev);
}

// Waits, without sleeping, for the window manager to write `marges` on `fenetre`, at most until `fin`.
std::optional<QMargins> AttendreMarges(xcb_connection_t *e, xcb_window_t fenetre, xcb_atom_t marges,
                                       std::chrono::steady_clock::time_point fin)
{
    for (;;) {
        while (xcb_generic_event_t *ev = xcb_poll_for_event(e)) {
            const auto *propriete = reinterpret_cast<const xcb_property_notify_event_t *>(ev);
            const bool ecrites = (ev->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && propriete->window == fenetre
                                 && propriete->atom == marges && propriete->state == XCB_PROPERTY_NEW_VALUE;
            std::free(ev);
            if (ecrites)
                return MargesEcrites(e, fenetre, marges);
        }
        if (xcb_connection_has_error(e))
            return std::nullopt;
        const auto reste = std::chrono::ceil<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0)
            return std::nullopt;
        pollfd attente{xcb_get_file_descriptor(e), POLLIN, 0};
        ::poll(&attente, 1, int(reste.count()));
    }
}

std::optional<QMargins> DemanderMarges(xcb_connection_t *c, xcb_connection_t *e, const QWidget &modele)
{
    // The stand-in window is Qt's, so that it carries the hints Qt gives a window of these flags.
    QWindow sonde;
    sonde.setFlags(modele.windowFlags());
    sonde.setMinimumSize(modele.minimumSize());
    sonde.setMaximumSize(modele.maximumSize());
    sonde.resize(modele.size());
    sonde.create();
    if (SansTitreAvecBordure(sonde.flags()))
        DemanderBordure(c, sonde);
    const auto fenetre = xcb_window_t(sonde.winId());
    // A round trip on Qt's connection: the window and its hints exist on the server from here.
    const xcb_window_t racine = Racine(c, fenetre);
    const xcb_atom_t demande = Atome(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t marges = Atome(c, "_NET_FRAME_EXTENTS");
    if (racine == XCB_WINDOW_NONE || !Prise(c, racine, demande))
        return std::nullopt;

    // Watched and asked on our own connection, in this order: the answer cannot come before the watch.
    Vider(e);
    const quint32 masque = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(e, fenetre, XCB_CW_EVENT_MASK, &masque);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = fenetre;
    message.type = demande;
    xcb_send_event(e, 0, racine, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(e);

    const auto ecrites = AttendreMarges(e, fenetre, marges, std::chrono::steady_clock::now() + kAttenteReponse);
    if (!ecrites)
        return std::nullopt;
    return EnPixelsLogiques(*ecrites, sonde.devicePixelRatio());
}

// The window manager frames alike the windows of one kind: same flags, fixed size or not.
quint64 Genre(const QWidget &fenetre)
{
    const bool tailleFixe = fenetre.minimumSize() == fenetre.maximumSize();
    return quint64(fenetre.windowFlags().toInt()) | (quint64(tailleFixe) << 32);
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
        const QMargins marges = EnPixelsLogiques(*ecrites, fenetre.devicePixelRatioF());
        // The frame drawn is the one to foresee for the next window of this kind, also where the
        // window manager did not answer in time for this one.
        m_connues.insert(Genre(fenetre), marges);
        return marges;
    }

    std::optional<QMargins> MargesPrevues(const QWidget &fenetre) override
    {
        xcb_connection_t *c = Connexion();
        if (!c)
            return std::nullopt;
        const quint64 genre = Genre(fenetre);
        const auto trouvee = m_connues.constFind(genre);
        if (trouvee != m_connues.cend())
            return *trouvee;
        xcb_connection_t *e = m_ecoute.connexion();
        if (!e)
            return std::nullopt;
        // Kept also when there is no answer: a late window manager costs the wait once per kind.
        const std::optional<QMargins> marges = DemanderMarges(c, e, fenetre);
        m_connues.insert(genre, marges);
        return marges;
    }

private:
    // Per kind of window, the frame foreseen, or nullopt where the window manager did not answer.
    QHash<quint64, std::optional<QMargins>> m_connues;
    Ecoute m_ecoute;
};

} // namespace

SystemeFenetres &SystemeFenetresXcb()
{
    static Xcb xcb;
    return xcb;
}
