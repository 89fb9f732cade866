// Screenshots of a running program's window on the current X display, for the
// documentation: waits for the window, lets it paint, and writes it as a PNG.
//
//   korvelin_capture [--fenetre REGEX] [--taille WxH] [--pid PID] [--id 0xID]
//                    [--rectangle X,Y,W,H|centre:WxH] [--attendre MS] [--delai MS] OUTPUT.png

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <optional>

namespace {

// Pause between two searches for the window. Each search also runs xwininfo at least once, so the
// real period is longer.
constexpr int kPasMs = 100;

// One stream for all messages, created on first use. Callers end with Qt::endl, which flushes it,
// so a message is out before main returns.
QTextStream &erreurs()
{
    static QTextStream flux(stderr);
    return flux;
}

// An id of 0 stands for no window. Title and class stay together in one string, so a single
// expression can match either.
struct Fenetre {
    WId id = 0;
    QString description; // "title": ("resource" "class")
    QRect geometrie;     // in root coordinates
};

// Runs a program to its end and returns what it printed, blocking for up to 10 seconds. A program
// that cannot start, takes too long, crashes or exits with a code other than 0 gives nullopt, so
// callers need not tell these cases apart.
std::optional<QString> sortieDe(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    // With an empty standard input the child cannot wait for the terminal or take input meant for
    // this program.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programme, arguments);
    // The exit status is tested before the code, because the code means something only after a
    // normal exit.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool estVisible(WId id)
{
    // xwininfo is given the id in hexadecimal: 31457284 becomes 0x1e00004.
    const auto sortie = sortieDe(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QStringLiteral("0x%1").arg(id, 0, 16)});
    // IsViewable requires the ancestors to be mapped too, so a mapped window inside a hidden one
    // is refused. If xwininfo fails, the window counts as not visible.
    return sortie && sortie->contains(QLatin1String("Map State: IsViewable"));
}

// Every window of the display as xwininfo lists it, with its place on the screen.
QList<Fenetre> fenetres()
{
    const auto sortie = sortieDe(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!sortie)
        return {};
    // 0x1e00004 "title": ("resource" "class")  792x566+0+0  +116+101
    static const QRegularExpression ligne(QStringLiteral(
        "^\\s*(0x[0-9a-fA-F]+) (.*)\\s+(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"));
    // The sample line above gives QRect(116, 101, 792, 566): the size comes from captures 3 and 4,
    // the place from the last pair of offsets. The first pair, relative to the parent window, is
    // matched but not kept. Heading lines do not match and are skipped.
    QList<Fenetre> liste;
    for (const QString &texte : sortie->split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = ligne.match(texte);
        if (!m.hasMatch())
            continue;
        Fenetre f;
        f.id = WId(m.captured(1).toULongLong(nullptr, 16));
        f.description = m.captured(2).trimmed();
        f.geometrie = QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        liste.append(f);
    }
    return liste;
}

// False once the process has ended, even while its parent has not reaped it yet.
bool enVie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The entry in /proc disappears once the process has been reaped, so failing to open it means
    // the process has ended.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray texte = stat.readAll();
    const qsizetype fin = texte.lastIndexOf(')'); // "pid (name) S ...": the name may hold blanks
    // The state letter stands two characters after the closing parenthesis. Z is a process that
    // has ended but is not yet reaped, X a dead one; a text too short to hold the letter also
    // counts as ended.
    return fin >= 0 && fin + 2 < texte.size() && texte.at(fin + 2) != 'Z' && texte.at(fin + 2) != 'X';
}

// The largest mapped window whose title or class matches, and of the given size if one is given.
std::optional<Fenetre> chercher(const QRegularExpression &motif, const QSize &taille)
{
    // Size and area are compared before estVisible, which starts a process for each call, so only
    // a window that could replace the best one is queried. At equal area the first one listed
    // stays.
    std::optional<Fenetre> meilleure;
    for (const Fenetre &f : fenetres()) {
        if (!motif.match(f.description).hasMatch())
            continue;
        // A default QSize is invalid, which switches this filter off.
        if (taille.isValid() && f.geometrie.size() != taille)
            continue;
        // Widened before the multiplication, so that a large window cannot overflow an int.
        const auto aire = [](const QRect &r) { return qint64(r.width()) * r.height(); };
        if (meilleure && aire(meilleure->geometrie) >= aire(f.geometrie))
            continue;
        if (estVisible(f.id))
            meilleure = f;
    }
    return meilleure;
}

std::optional<QRect> lireRectangle(const QString &texte, const QRect &ecran)
{
    static const QRegularExpression centre(QStringLiteral("^centre:(\\d+)x(\\d+)$"));
    static const QRegularExpression coins(QStringLiteral("^(-?\\d+),(-?\\d+),(\\d+),(\\d+)$"));
    if (const auto m = centre.match(texte); m.hasMatch()) {
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        // The centred form is worked out from the screen: centre:400x300 on a screen of 1280 x
        // 1024 at the origin gives QRect(440, 362, 400, 300). The form with corners is taken as
        // written, and its x and y may be negative.
        return QRect(ecran.x() + (ecran.width() - w) / 2, ecran.y() + (ecran.height() - h) / 2, w, h);
    }
    if (const auto m = coins.match(texte); m.hasMatch())
        return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    return std::nullopt;
}

std::optional<QSize> lireTaille(const QString &texte)
{
    // Anchored at both ends, so 792x566 is read and anything before or after it makes the size
    // invalid.
    static const QRegularExpression forme(QStringLiteral("^(\\d+)x(\\d+)$"));
    const auto m = forme.match(texte);
    if (!m.hasMatch())
        return std::nullopt;
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Writes a window of the X display as a PNG picture."));
    options.addHelpOption();
    const QCommandLineOption fenetre(QStringLiteral("fenetre"),
        QStringLiteral("Wait for a mapped top-level window whose title or class matches this expression."),
        QStringLiteral("regex"));
    const QCommandLineOption taille(QStringLiteral("taille"), QStringLiteral("Only a window of this size."),
                                    QStringLiteral("WxH"));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("Grab this X window."), QStringLiteral("0xID"));
    const QCommandLineOption rectangle(QStringLiteral("rectangle"),
        QStringLiteral("Grab this part of the screen, alone or when no window was found."),
        QStringLiteral("X,Y,W,H|centre:WxH"));
    const QCommandLineOption attendre(QStringLiteral("attendre"),
        QStringLiteral("Milliseconds to wait, once the window is there, for it to paint."), QStringLiteral("ms"),
        QStringLiteral("800"));
    const QCommandLineOption delai(QStringLiteral("delai"),
        QStringLiteral("Milliseconds to wait for the window at most."), QStringLiteral("ms"), QStringLiteral("15000"));
    const QCommandLineOption pid(QStringLiteral("pid"),
        QStringLiteral("Stop waiting for the window when this process ends."), QStringLiteral("pid"));
    options.addOptions({fenetre, taille, pid, id, rectangle, attendre, delai});
    options.addPositionalArgument(QStringLiteral("sortie"), QStringLiteral("The PNG file to write."));
    // Ends the program by itself for --help or an unknown option.
    options.process(application);
    // showHelp does not return, so constFirst below has an element to read.
    if (options.positionalArguments().size() != 1)
        options.showHelp(2);
    const QString sortie = options.positionalArguments().constFirst();

    QScreen *ecran = QGuiApplication::primaryScreen();
    // Window ids come from xwininfo or the command line and are X ids, which grabWindow can use
    // only on the xcb platform.
    if (!ecran || QGuiApplication::platformName() != QLatin1String("xcb")) {
        erreurs() << "korvelin_capture: needs an X display (platform is " << QGuiApplication::platformName()
                  << "); run it under xvfb-run with QT_QPA_PLATFORM=xcb" << Qt::endl;
        return 1;
    }

    std::optional<QRect> zone;
    if (options.isSet(rectangle)) {
        // Parsed before any waiting, so a mistyped argument fails at once. Without the option the
        // zone stays empty, which later decides whether a missing window is an error.
        zone = lireRectangle(options.value(rectangle), ecran->geometry());
        if (!zone) {
            erreurs() << "korvelin_capture: bad rectangle " << options.value(rectangle) << Qt::endl;
            return 2;
        }
    }
    QSize tailleVoulue;
    if (options.isSet(taille)) {
        const auto t = lireTaille(options.value(taille));
        if (!t) {
            erreurs() << "korvelin_capture: bad size " << options.value(taille) << Qt::endl;
            return 2;
        }
        tailleVoulue = *t;
    }

    WId cible = 0;
    if (options.isSet(id)) {
        bool ok = false;
        // Base 0 follows the prefix, so both 0x1e00004 and 31457284 are accepted. This branch
        // comes first: with --id, an expression given as well is ignored and no search takes
        // place.
        cible = WId(options.value(id).toULongLong(&ok, 0));
        if (!ok) {
            erreurs() << "korvelin_capture: bad window id " << options.value(id) << Qt::endl;
            return 2;
        }
    } else if (options.isSet(fenetre)) {
        const QRegularExpression motif(options.value(fenetre));
        if (!motif.isValid()) {
            erreurs() << "korvelin_capture: bad expression: " << motif.errorString() << Qt::endl;
            return 2;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
            erreurs() << "korvelin_capture: xwininfo (package x11-utils) is missing; waiting "
                      << options.value(delai) << " ms instead" << Qt::endl;
            // Nothing can be searched without xwininfo, so the full delay is spent. The target
            // stays 0, and the grab below takes the rectangle or, without one, the whole screen.
            QThread::msleep(options.value(delai).toULong());
        } else {
            QDeadlineTimer fin(options.value(delai).toInt());
            std::optional<Fenetre> trouvee;
            // Without --pid the empty value converts to 0, which turns off the check in the loop.
            const qint64 programme = options.value(pid).toLongLong();
            bool termine = false;
            // The search comes before the deadline test, so even a delay of 0 looks once.
            while (!(trouvee = chercher(motif, tailleVoulue)) && !fin.hasExpired()) {
                // Tested only after a search without result, so a window that is found is used
                // without asking about the process.
                if (programme > 0 && !enVie(programme)) {
                    termine = true;
                    break;
                }
                QThread::msleep(kPasMs);
            }
            if (trouvee) {
                cible = trouvee->id;
                // The stream is set back to decimal after the id, otherwise the coordinates would
                // be printed in hexadecimal.
                QTextStream(stdout) << "window 0x" << Qt::hex << cible << Qt::dec << " " << trouvee->description
                                    << " at " << trouvee->geometrie.x() << "," << trouvee->geometrie.y() << Qt::endl;
            } else {
                if (termine)
                    erreurs() << "korvelin_capture: process " << programme << " ended before a window matching \""
                              << motif.pattern() << "\" appeared" << Qt::endl;
                else
                    erreurs() << "korvelin_capture: no mapped window matching \"" << motif.pattern() << "\" within "
                              << options.value(delai) << " ms" << Qt::endl;
                // With --rectangle a missing window is reported but not fatal, and the rectangle
                // is grabbed instead. Without it the program ends with 1, the code for a failed
                // capture; 2 is kept for wrong arguments.
                if (!zone)
                    return 1;
            }
        }
    } else if (!zone) {
        erreurs() << "korvelin_capture: say what to grab: --fenetre, --id or --rectangle" << Qt::endl;
        return 2;
    }

    // Applies to every way of choosing the target, a rectangle or a given id included.
    QThread::msleep(options.value(attendre).toULong());

    QPixmap image;
    if (cible)
        image = ecran->grabWindow(cible);
    // Reached with no target, or when the window could not be grabbed, for instance because it
    // closed during the wait. The rectangle is used then, or the whole screen if none was given.
    if (image.isNull()) {
        const QRect r = zone.value_or(ecran->geometry());
        image = ecran->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    }
    // The format is named, so the file is a PNG whatever its suffix.
    if (image.isNull() || !image.save(sortie, "PNG")) {
        erreurs() << "korvelin_capture: cannot grab the screen or write " << sortie << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << sortie << " (" << image.width() << " x " << image.height() << ")" << Qt::endl;
    return 0;
}
