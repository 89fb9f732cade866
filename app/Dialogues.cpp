#include "Dialogues.h"

#include "Ecran.h"
#include "Erreurs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A message box that tells a close by the window system apart from "&Non".
class BoiteConfirmation : public QMessageBox
{
public:
    explicit BoiteConfirmation(const QString &message)
    {
        setWindowTitle(QStringLiteral("Confirmation"));
        setIcon(QMessageBox::Question);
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

void Centrer(QWidget &boite)
{
    boite.adjustSize();
    CentrerSurEcran(boite);
}

} // namespace

ReponseConfirmation PoserQuestion(const QString &message)
{
    BoiteConfirmation boite(message);
    Centrer(boite);
    boite.exec();
    return boite.reponse();
}

bool DemanderConfirmation(const QString &message)
{
    return PoserQuestion(message) == ReponseConfirmation::Oui;
}

QString MessageErreur(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void AfficherErreur(const QString &message)
{
    QMessageBox boite(QMessageBox::Critical, kTitreApplication, MessageErreur(message), QMessageBox::Ok);
    boite.setTextFormat(Qt::PlainText);
    Centrer(boite);
    boite.exec();
}

void AfficherErreur(const std::exception &erreur)
{
    // The program's own errors carry their message whole in UTF-16; what() would cut it
    // at a NUL and replace a lone surrogate of a quoted text.
    if (const auto *erreurKorvelin = dynamic_cast<const ErreurKorvelin *>(&erreur))
        AfficherErreur(QString::fromStdU16String(erreurKorvelin->message()));
    else
        AfficherErreur(QString::fromUtf8(erreur.what()));
}
