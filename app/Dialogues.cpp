#include "Dialogues.h"

#include "Ecran.h"
#include "Erreurs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>

#include <new>

namespace {

// A message box centred on the screen with its frame, placed before its first showing.
class BoiteCentree : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    int exec() override
    {
        // The box fixes its own size when shown: the same size is fixed now, so that the box is
        // placed once, before its native window exists, with the frame of a fixed-size dialog.
        m_taillePrevue = TailleAffichee();
        setFixedSize(m_taillePrevue);
        CentrerSurEcran(*this);
        return QMessageBox::exec();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (size() != m_taillePrevue)
            CentrerSurEcran(*this); // foreseen wrongly: placed again, before the window is mapped
    }

private:
    // The size a message box takes when shown: its layout at the width of its text on one line,
    // or wrapped at half the screen's width (500 pixels at most) when longer.
    QSize TailleAffichee()
    {
        ensurePolished();
        auto *texte = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!texte || !layout()) {
            adjustSize();
            return size();
        }
        const QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
        const int limite = std::min(ecran->availableGeometry().width() / 2, kLargeurRenvoi);
        texte->setWordWrap(false);
        layout()->activate();
        int largeur = layout()->totalMinimumSize().width();
        if (largeur > limite) {
            texte->setWordWrap(true);
            layout()->activate();
            largeur = std::max(limite, layout()->totalMinimumSize().width());
        }
        layout()->activate();
        const int hauteur = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(largeur)
                                                          : layout()->totalMinimumSize().height();
        return QSize(largeur, hauteur);
    }

    static constexpr int kLargeurRenvoi = 500; // the widest a message box's text runs before wrapping

    QSize m_taillePrevue;
};

// A message box that tells a close by the window system apart from "&Non".
class BoiteConfirmation : public BoiteCentree
{
public:
    explicit BoiteConfirmation(const QString &message, const QString &titre = QStringLiteral("Confirmation"),
                               QMessageBox::Icon icone = QMessageBox::Question)
    {
        setWindowTitle(titre);
        setIcon(icone);
        setText(message);
        setTextFormat(Qt::PlainText);
        m_oui = addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
        m_non = addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
        setDefaultButton(m_oui);
        setEscapeButton(m_non);
        const int largeur = std::max(m_oui->sizeHint().width(), m_non->sizeHint().width());
        m_oui->setMinimumWidth(largeur);
        m_non->setMinimumWidth(largeur);
        if (auto *boutons = findChild<QDialogButtonBox *>())
            boutons->setCenterButtons(true);
        connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton *bouton) {
            m_reponse = bouton == m_oui ? ReponseConfirmation::Oui : ReponseConfirmation::Non;
        });
    }

    ReponseConfirmation reponse() const { return m_reponse; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // A close request is no answer: the box closes without choosing a button.
        event->accept();
        m_reponse = ReponseConfirmation::Fermee;
        done(static_cast<int>(ReponseConfirmation::Fermee));
    }

private:
    QPushButton *m_oui = nullptr;
    QPushButton *m_non = nullptr;
    ReponseConfirmation m_reponse = ReponseConfirmation::Fermee;
};

} // namespace

ReponseConfirmation PoserQuestion(const QString &message)
{
    BoiteConfirmation boite(message);
    boite.exec();
    return boite.reponse();
}

bool DemanderConfirmation(const QString &message)
{
    return PoserQuestion(message) == ReponseConfirmation::Oui;
}

bool ProposerApresEchec(const QString &message)
{
    BoiteConfirmation boite(message, kTitreApplication, QMessageBox::Warning);
    boite.exec();
    return boite.reponse() == ReponseConfirmation::Oui;
}

void AfficherInformation(const QString &message)
{
    BoiteCentree boite(QMessageBox::Information, kTitreApplication, MessageErreur(message), QMessageBox::Ok);
    boite.setTextFormat(Qt::PlainText);
    boite.exec();
}

QString MessageErreur(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void AfficherErreur(const QString &message)
{
    BoiteCentree boite(QMessageBox::Critical, kTitreApplication, MessageErreur(message), QMessageBox::Ok);
    boite.setTextFormat(Qt::PlainText);
    boite.exec();
}

void AfficherErreur(const std::exception &erreur)
{
    AfficherErreur(TexteErreur(erreur));
}

QString TexteErreur(const std::exception &erreur)
{
    // The program's own errors carry their message whole in UTF-16; what() would cut it
    // at a NUL and replace a lone surrogate of a quoted text.
    if (const auto *erreurKorvelin = dynamic_cast<const ErreurKorvelin *>(&erreur))
        return QString::fromStdU16String(erreurKorvelin->message());
    if (dynamic_cast<const std::bad_alloc *>(&erreur))
        return QStringLiteral("Mémoire insuffisante");
    return QString::fromUtf8(erreur.what());
}
