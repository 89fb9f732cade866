#include "TQuickRep.h"

#include "EPrinter.h"
#include "EcritureSure.h"
#include "TQRBand.h"
#include "TQRPrintable.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTimer>

#include <exception>
#include <new>

namespace {

// Device pixels per inch of the page: the resolution of a good laser printer, so that the
// positions converted to device pixels stay within a fortieth of a millimetre.
constexpr int kResolutionPage = 1200;

const QString kMemoireInsuffisante = QStringLiteral("Mémoire insuffisante\u202F: le rapport n'a pas été imprimé");

} // namespace

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
{
}

TQuickRep::~TQuickRep()
{
    // The program ends: a job still waiting for its page is cancelled, if the server answers
    // at once; a page already with the server stays there.
    if (m_echange)
        m_echange->fermer();
}

void TQuickRep::AddBand(TQRBand *band)
{
    band->setParent(this);
    m_bands.append(band);
}

void TQuickRep::needData(bool &moreData)
{
    if (m_onNeedData)
        m_onNeedData(this, moreData);
}

void TQuickRep::Print()
{
    if (m_producing)
        return;
    const unsigned impression = ++m_impression;
    m_producing = true;
    try {
        m_echange = new EchangeImpression(m_reportTitle, EchangeImpression::kDelaiServeurMs, this);
    } catch (...) {
        // Not even started (no memory): the end is said as any other, from the event loop.
        QTimer::singleShot(0, this, [this, impression] {
            if (impression == m_impression)
                terminer({FinImpression::Genre::Memoire, kMemoireInsuffisante});
        });
        return;
    }
    // The page is made for the paper the printer has: on a printer without A4 the items keep
    // their millimetres from the sheet's corner and what falls beyond the sheet is lost.
    connect(m_echange, &EchangeImpression::imprimanteTrouvee, this,
            [this, impression](const ServiceImpression::Imprimante &imprimante) {
                if (impression == m_impression && m_producing)
                    commencerLaPage(imprimante.papierMm);
            });
    connect(m_echange, &EchangeImpression::termine, this, [this, impression](const FinImpression &fin) {
        if (impression == m_impression)
            terminer(fin);
    });
    try {
        m_echange->demarrer();
    } catch (...) {
        QTimer::singleShot(0, this, [this, impression] {
            if (impression == m_impression && m_echange) {
                m_echange->renoncer();
                terminer({FinImpression::Genre::Memoire, kMemoireInsuffisante});
            }
        });
    }
}

// These steps run from the event loop, where nothing stops an error: each ends the print with
// it, so that the report never stays producing.
void TQuickRep::commencerLaPage(QSizeF papierMm)
{
    try {
        bool moreData = true;
        needData(moreData);
        if (!moreData) {
            m_echange->renoncer();
            return terminer({FinImpression::Genre::Abandon, {}});
        }
    } catch (...) {
        return echouer(std::current_exception());
    }
    // The windows' pending events are dispatched before the band is drawn: they repaint and
    // take input; a print asked for meanwhile starts nothing.
    QTimer::singleShot(0, this, [this, impression = m_impression, papierMm] {
        if (impression == m_impression && m_producing)
            finirLaPage(papierMm);
    });
}

void TQuickRep::finirLaPage(QSizeF papierMm)
{
    QByteArray page;
    try {
        page = dessinerPage(papierMm);
    } catch (...) {
        return echouer(std::current_exception());
    }
    m_echange->donnerPage(page);
}

void TQuickRep::echouer(std::exception_ptr erreur)
{
    m_echange->renoncer();
    try {
        std::rethrow_exception(erreur);
    } catch (const std::bad_alloc &) {
        terminer({FinImpression::Genre::Memoire, kMemoireInsuffisante});
    } catch (const EPrinter &e) {
        terminer({FinImpression::Genre::Echec, QString::fromUtf8(e.what())});
    } catch (...) {
        terminer({FinImpression::Genre::Echec,
                  QStringLiteral("La page du rapport n'a pas pu être produite\u202F: le rapport n'a pas été imprimé")});
    }
}

void TQuickRep::terminer(const FinImpression &fin)
{
    if (!m_producing)
        return;
    m_producing = false;
    // The exchange has ended, or has been told to give up and goes on alone with the
    // cancellation of its job: nothing waits for it here.
    if (m_echange)
        m_echange->deleteLater();
    m_echange = nullptr;
    emit PrintEnded(fin);
}

QByteArray TQuickRep::PagePdf(QSizeF papierMm)
{
    if (m_producing)
        return {};
    m_producing = true;
    const auto finDeProduction = qScopeGuard([this] { m_producing = false; });
    bool moreData = true;
    needData(moreData);
    if (!moreData)
        return {};
    return dessinerPage(papierMm);
}

bool TQuickRep::EnregistrerPdf(const QString &chemin, QString *erreur)
{
    const QByteArray page = PagePdf();
    const QByteArray nom = QFile::encodeName(chemin);
    const std::optional<QString> raison =
        page.isEmpty() ? std::optional(QStringLiteral("une impression est en cours")) : EcrireSurement(nom, page);
    if (raison && erreur)
        *erreur = EchecEnregistrement(nom, *raison);
    return !raison;
}

QByteArray TQuickRep::dessinerPage(QSizeF papierMm)
{
    const QPageSize papier = papierMm.isValid() ? QPageSize(papierMm, QPageSize::Millimeter) : QPageSize(m_paperSize);
    bool moreData = true;
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&tampon);
    pdf.setResolution(kResolutionPage);
    pdf.setTitle(m_reportTitle);
    // No margins: the device's origin is the sheet's corner, where the layout is measured from.
    pdf.setPageLayout(QPageLayout(papier, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&pdf))
        throw EPrinter("La page du rapport n'a pas pu être produite");
    // Positions are converted to device pixels rather than scaling the painter, which
    // would scale the fonts' point sizes too.
    const double scale = pdf.resolution() / TQRPrintable::kDixiemesParPouce;
    const double hautDePage = m_margins.top();
    const double basDePage = papier.size(QPageSize::Millimeter).height() * 10 - m_margins.bottom();
    bool pageCommencee = false;
    double y = hautDePage;
    while (moreData) {
        for (const TQRBand *band : std::as_const(m_bands)) {
            // A band too tall for any page prints where it stands rather than on a page of
            // its own: it runs past the bottom margin.
            const bool tiendraitSurPageVide = band->Height() <= basDePage - hautDePage;
            if (!pageCommencee) {
                pageCommencee = true;
            } else if (band->Height() > basDePage - y && tiendraitSurPageVide) {
                pdf.newPage();
                y = hautDePage;
            }
            p.save();
            p.translate(0, (y - band->Top()) * scale);
            band->Print(p, scale);
            p.restore();
            y += band->Height();
        }
        moreData = false;
        needData(moreData);
    }
    p.end();
    tampon.close();
    return tampon.data();
}
