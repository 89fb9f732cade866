#include "EcritureSure.h"

#include <QList>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
namespace {

// The kernel's own limit of symbolic links followed for one path.
constexpr int kLiensMax = 40;

// A file descriptor closed when it goes out of scope.
class Descripteur
{
public:
    explicit Descripteur(int fd = -1)
        : m_fd(fd)
    {
    }
    Descripteur(Descripteur &&autre) noexcept
        : m_fd(std::exchange(autre.m_fd, -1))
    {
    }
    Descripteur &operator=(Descripteur &&autre) noexcept
    {
        if (this != &autre) {
            fermer();
            m_fd = std::exchange(autre.m_fd, -1);
        }
        return *this;
    }
    Descripteur(const Descripteur &) = delete;
    Descripteur &operator=(const Descripteur &) = delete;
    ~Descripteur() { fermer(); }

    int fd() const { return m_fd; }
    bool valide() const { return m_fd >= 0; }

private:
    void fermer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// The place where a name is written: its folder, open, and the name in it.
struct Cible
{
    Descripteur dossier;
    QByteArray nom;
    bool existe = false;
    struct stat etat
    {
    };
};

// Finds where `chemin`, read from the folder `base`, is written, following only the links the
// user owns; `liens` counts those already followed. The reason in French when it cannot be.
std::optional<QString> Trouver(int base, const QByteArray &chemin, int liens, Cible &cible)
{
    if (chemin.isEmpty())
        return QStringLiteral("le nom du fichier est vide");
    if (chemin.endsWith('/'))
        return QStringLiteral("c'est un nom de dossier");
    const bool absolu = chemin.startsWith('/');
    QList<QByteArray> morceaux = chemin.split('/');
    morceaux.removeAll(QByteArray());

    // Folder by folder, so that a path longer than the system's PATH_MAX is reached too.
    Descripteur dossier(::openat(absolu ? AT_FDCWD : base, absolu ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dossier.valide())
        return RaisonSysteme(errno);
    for (qsizetype i = 0; i + 1 < morceaux.size(); ++i) {
        Descripteur suivant(::openat(dossier.fd(), morceaux.at(i).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!suivant.valide())
            return RaisonSysteme(errno);
        dossier = std::move(suivant);
    }

    const QByteArray &nom = morceaux.last();
    if (nom == "." || nom == "..")
        return QStringLiteral("c'est un nom de dossier");
    struct stat etat
    {
    };
    if (::fstatat(dossier.fd(), nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return RaisonSysteme(errno);
        // A file created where a link points would be put where the link's maker chose.
        if (liens > 0)
            return QStringLiteral("c'est un lien symbolique vers un fichier qui n'existe pas");
        cible = Cible{std::move(dossier), nom, false, {}};
        return std::nullopt;
    }
    if (S_ISLNK(etat.st_mode)) {
        if (etat.st_uid != ::geteuid()) {
            struct stat etatDossier
            {
            };
            const bool partage = ::fstat(dossier.fd(), &etatDossier) == 0 && (etatDossier.st_mode & S_ISVTX)
                                 && (etatDossier.st_mode & S_IWOTH);
            return partage ? QStringLiteral("c'est un lien symbolique d'un autre utilisateur dans un dossier partagé")
                           : QStringLiteral("c'est un lien symbolique d'un autre utilisateur");
        }
        if (liens >= kLiensMax)
            return RaisonSysteme(ELOOP);
        QByteArray destination(qsizetype(etat.st_size) + 1, Qt::Uninitialized);
        const ssize_t longueur = ::readlinkat(dossier.fd(), nom.constData(), destination.data(), size_t(destination.size()));
        if (longueur < 0)
            return RaisonSysteme(errno);
        if (longueur >= destination.size())
            return QStringLiteral("le lien symbolique a changé pendant l'enregistrement");
        destination.truncate(longueur);
        return Trouver(dossier.fd(), destination, liens + 1, cible);
    }
    if (S_ISDIR(etat.st_mode))
        return QStringLiteral("c'est un nom de dossier");
    // Renaming over a device or a named pipe would replace what it stands for with a plain file.
    if (!S_ISREG(etat.st_mode))
        return QStringLiteral("ce n'est pas un fichier ordinaire");
    cible = Cible{std::move(dossier), nom, true, etat};
    return std::nullopt;
}

std::optional<QString> EcrireTout(int fd, QByteArrayView octets)
{
    qsizetype fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + fait, size_t(octets.size() - fait));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return RaisonSysteme(n < 0 ? errno : EIO);
        fait += n;
    }
    return std::nullopt;
}

} // namespace
#endif

namespace {

// A short name, so that it fits beside a target whose own name takes the file system's whole
// NAME_MAX; hidden, as editors' temporary files are.
QByteArray NomTemporaire()
{
    static constexpr char kLettres[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray nom(".korvelin-");
    for (int i = 0; i < 8; ++i)
        nom += kLettres[QRandomGenerator::system()->bounded(int(sizeof kLettres - 1))];
    return nom;
}

} // namespace

QString RaisonSysteme(int erreur)
{
    switch (erreur) {
    case EACCES:
    case EPERM: return QStringLiteral("l'accès est refusé");
    case ENOENT: return QStringLiteral("le dossier n'existe pas");
    case ENOTDIR: return QStringLiteral("un élément du chemin n'est pas un dossier");
    case ENOSPC: return QStringLiteral("il n'y a plus de place sur le disque");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("le quota de disque est atteint");
#endif
    case EROFS: return QStringLiteral("le système de fichiers est en lecture seule");
    case ENAMETOOLONG: return QStringLiteral("un nom du chemin est trop long pour le système de fichiers");
#ifdef ELOOP
    case ELOOP: return QStringLiteral("trop de liens symboliques se suivent dans le chemin");
#endif
    case EIO: return QStringLiteral("erreur d'entrée-sortie sur le disque");
    default:
        return QStringLiteral("erreur du système n°\u00A0%1 (%2)")
            .arg(erreur)
            .arg(QString::fromLocal8Bit(std::strerror(erreur)));
    }
}

#ifdef Q_OS_WIN
// Windows has no symbolic links of other users' in shared folders to guard against, and its
// names are UTF-16: the target is written through a temporary file in its folder, of a short
// name of its own (so that a target name up to the system's limit can be written), and moved
// over it once complete and on the disk.
std::optional<QString> EcrireSurement(const QByteArray &chemin, QByteArrayView octets)
{
    const QString nom = QString::fromUtf8(chemin);
    const QFileInfo cible(nom);
    if (cible.exists() && !cible.isFile())
        return cible.isDir() ? QStringLiteral("c'est un nom de dossier") : QStringLiteral("ce n'est pas un fichier ordinaire");
    const QString dossier = cible.absolutePath();
    if (!QFileInfo(dossier).isDir()) {
        // The nearest element of the path that exists says which: a file, or a missing folder.
        for (QFileInfo element(dossier); !element.isRoot() && element.absoluteFilePath() != element.absolutePath();
             element = QFileInfo(element.absolutePath())) {
            if (element.exists())
                return element.isDir() ? QStringLiteral("le dossier n'existe pas")
                                       : QStringLiteral("un élément du chemin n'est pas un dossier");
        }
        return QStringLiteral("le dossier n'existe pas");
    }
    QString temporaire;
    QFile fichier;
    for (int essai = 0; essai < 100 && !fichier.isOpen(); ++essai) {
        temporaire = dossier + u'/' + QString::fromLatin1(NomTemporaire());
        fichier.setFileName(temporaire);
        if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(temporaire))
            return QStringLiteral("le fichier ne peut pas être écrit");
    }
    if (!fichier.isOpen())
        return QStringLiteral("le fichier ne peut pas être écrit");
    auto effacer = qScopeGuard([&] {
        fichier.close();
        QFile::remove(temporaire);
    });
    if (fichier.write(octets.data(), octets.size()) != octets.size() || !fichier.flush()
        || !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fichier.handle()))))
        return QStringLiteral("l'écriture a échoué");
    fichier.close();
    const std::wstring de = QDir::toNativeSeparators(temporaire).toStdWString();
    const std::wstring vers = QDir::toNativeSeparators(cible.absoluteFilePath()).toStdWString();
    if (!MoveFileExW(de.c_str(), vers.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return GetLastError() == ERROR_ACCESS_DENIED ? QStringLiteral("le fichier ne peut pas être écrit")
                                                     : QStringLiteral("l'écriture a échoué");
    effacer.dismiss();
    return std::nullopt;
}
#else
std::optional<QString> EcrireSurement(const QByteArray &chemin, QByteArrayView octets)
{
    Cible cible;
    if (const auto refus = Trouver(AT_FDCWD, chemin, 0, cible))
        return refus;
    const int dossier = cible.dossier.fd();
    // A new file takes the usual permissions less the umask; a replaced one keeps its own.
    const mode_t mode = cible.existe ? 0600 : 0666;

    // An unnamed file in the target's folder, given a name only once it is complete; where the
    // file system has no unnamed files, a new one under a temporary name.
    QByteArray temporaire;
    bool nomme = false;
    Descripteur fichier(::openat(dossier, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!fichier.valide()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return RaisonSysteme(errno);
        for (int essai = 0; essai < 100 && !fichier.valide(); ++essai) {
            temporaire = NomTemporaire();
            fichier = Descripteur(
                ::openat(dossier, temporaire.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
            if (!fichier.valide() && errno != EEXIST)
                return RaisonSysteme(errno);
        }
        if (!fichier.valide())
            return RaisonSysteme(EEXIST);
        nomme = true;
    }
    const auto nettoyer = qScopeGuard([&] {
        if (nomme)
            ::unlinkat(dossier, temporaire.constData(), 0);
    });

    if (const auto echec = EcrireTout(fichier.fd(), octets))
        return echec;
    if (cible.existe) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores. A
        // user who may not give the file to its owner (not root) makes it theirs, without set-id.
        const bool proprietaireGarde = ::fchown(fichier.fd(), cible.etat.st_uid, cible.etat.st_gid) == 0;
        if (::fchmod(fichier.fd(), cible.etat.st_mode & (proprietaireGarde ? 07777 : 0777)) != 0)
            return RaisonSysteme(errno);
    }
    if (::fsync(fichier.fd()) != 0)
        return RaisonSysteme(errno);

    if (!nomme) {
        const QByteArray lien = "/proc/self/fd/" + QByteArray::number(fichier.fd());
        for (int essai = 0; essai < 100 && !nomme; ++essai) {
            temporaire = NomTemporaire();
            if (::linkat(AT_FDCWD, lien.constData(), dossier, temporaire.constData(), AT_SYMLINK_FOLLOW) == 0)
                nomme = true;
            else if (errno != EEXIST)
                return RaisonSysteme(errno);
        }
        if (!nomme)
            return RaisonSysteme(EEXIST);
    }
    // The rename replaces the name itself: a link put there meanwhile is replaced, not followed.
    if (::renameat(dossier, temporaire.constData(), dossier, cible.nom.constData()) != 0)
        return RaisonSysteme(errno);
    nomme = false;
    return std::nullopt;
}
#endif

QString TexteLisible(QByteArrayView octets)
{
    QString texte;
    texte.reserve(octets.size());
    const auto echapper = [&texte](uint code) {
        switch (code) {
        case '\r': texte += QLatin1String("\\r"); break;
        case '\n': texte += QLatin1String("\\n"); break;
        case '\t': texte += QLatin1String("\\t"); break;
        default: texte += QStringLiteral("\\u{%1}").arg(QString::number(code, 16).toUpper().rightJustified(4, u'0'));
        }
    };
    qsizetype i = 0;
    while (i < octets.size()) {
        const uchar c = uchar(octets[i]);
        // The length and the range of the second byte of a well-formed UTF-8 sequence.
        int longueur = 0;
        uchar bas = 0x80, haut = 0xBF;
        if (c < 0x80)
            longueur = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            longueur = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            longueur = 3;
            if (c == 0xE0)
                bas = 0xA0; // no overlong forms
            if (c == 0xED)
                haut = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            longueur = 4;
            if (c == 0xF0)
                bas = 0x90;
            if (c == 0xF4)
                haut = 0x8F; // nothing above U+10FFFF
        }
        bool valide = longueur > 0 && i + longueur <= octets.size();
        for (int k = 1; valide && k < longueur; ++k) {
            const uchar suite = uchar(octets[i + k]);
            valide = k == 1 ? suite >= bas && suite <= haut : suite >= 0x80 && suite <= 0xBF;
        }
        if (!valide) {
            texte += QStringLiteral("\\x%1").arg(QString::number(c, 16).toUpper().rightJustified(2, u'0'));
            ++i;
            continue;
        }
        const QString caractere = QString::fromUtf8(octets.data() + i, longueur);
        const uint code = caractere.toUcs4().value(0);
        const QChar::Category categorie = QChar::category(char32_t(code));
        if (categorie == QChar::Other_Control || categorie == QChar::Other_Format
            || categorie == QChar::Separator_Line || categorie == QChar::Separator_Paragraph)
            echapper(code);
        else
            texte += caractere;
        i += longueur;
    }
    return texte;
}

QString EchecEnregistrement(const QByteArray &chemin, const QString &raison)
{
    return QStringLiteral("Le rapport n'a pas pu être enregistré dans «\u202F%1\u202F»\u202F: %2")
        .arg(TexteLisible(chemin), raison);
}
