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
#include <memory>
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
                    commencerLaPage(imprimante);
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
void TQuickRep::commencerLaPage(const ServiceImpression::Imprimante &imprimante)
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
    QTimer::singleShot(0, this, [this, impression = m_impression, imprimante] {
        if (impression == m_impression && m_producing)
            finirLaPage(imprimante);
    });
}

void TQuickRep::finirLaPage(const ServiceImpression::Imprimante &imprimante)
{
    ServiceImpression::Page page;
    try {
        if (imprimante.peintLaPage)
            page = enregistrerPage(imprimante.papierMm);
        else
            page.pdf = dessinerPage(imprimante.papierMm);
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

ServiceImpression::Page TQuickRep::pageHorsImpression(bool enregistree, QSizeF papierMm)
{
    if (m_producing)
        return {};
    m_producing = true;
    const auto finDeProduction = qScopeGuard([this] { m_producing = false; });
    bool moreData = true;
    needData(moreData);
    if (!moreData)
        return {};
    if (enregistree)
        return enregistrerPage(papierMm);
    ServiceImpression::Page page;
    page.pdf = dessinerPage(papierMm);
    return page;
}

QByteArray TQuickRep::PagePdf(QSizeF papierMm)
{
    return pageHorsImpression(false, papierMm).pdf;
}

ServiceImpression::Page TQuickRep::PageEnregistree(QSizeF papierMm)
{
    return pageHorsImpression(true, papierMm);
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

QPageSize TQuickRep::papier(QSizeF papierMm) const
{
    return papierMm.isValid() ? QPageSize(papierMm, QPageSize::Millimeter) : QPageSize(m_paperSize);
}

namespace {

// Ends the painting of a page; when the painting itself failed (no memory), the painter, its
// device and what the device writes to are left behind: Qt's painter ends its engine again
// when it is destroyed, and an engine short of memory throws again there, out of a destructor,
// which would end the program.
template <class... Objets>
void FinirOuLaisser(const std::function<void()> &peindre, QPainter &p, std::unique_ptr<Objets> &...objets)
{
    try {
        peindre();
        p.end();
    } catch (...) {
        if (p.isActive())
            (static_cast<void>(objets.release()), ...);
        throw;
    }
}

} // namespace

QByteArray TQuickRep::dessinerPage(QSizeF papierMm)
{
    const QPageSize feuille = papier(papierMm);
    auto tampon = std::make_unique<QBuffer>();
    tampon->open(QIODevice::WriteOnly);
    auto pdf = std::make_unique<QPdfWriter>(tampon.get());
    pdf->setResolution(kResolutionPage);
    pdf->setTitle(m_reportTitle);
    // No margins: the device's origin is the sheet's corner, where the layout is measured from.
    pdf->setPageLayout(QPageLayout(feuille, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    auto p = std::make_unique<QPainter>();
    if (!p->begin(pdf.get()))
        throw EPrinter("La page du rapport n'a pas pu être produite");
    QPdfWriter *ecrivain = pdf.get();
    FinirOuLaisser([&] { peindreBandes(*p, feuille, [ecrivain] { ecrivain->newPage(); }); }, *p, p, pdf, tampon);
    tampon->close();
    return tampon->data();
}

namespace {

// A sheet's drawing as it is recorded: a picture that measures as the sheet at the page's
// resolution, so that the fonts and the items' boxes are laid out as they are on the PDF page.
class FeuilleEnregistree : public QPicture
{
public:
    FeuilleEnregistree(const QSizeF &mm, int resolution)
        : m_mm(mm)
        , m_resolution(resolution)
    {
        setBoundingRect(QRect(0, 0, qRound(mm.width() / 25.4 * resolution), qRound(mm.height() / 25.4 * resolution)));
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_resolution;
        case PdmWidthMM: return qRound(m_mm.width());
        case PdmHeightMM: return qRound(m_mm.height());
        default: return QPicture::metric(m);
        }
    }

private:
    QSizeF m_mm;
    int m_resolution;
};

} // namespace

ServiceImpression::Page TQuickRep::enregistrerPage(QSizeF papierMm)
{
    const QPageSize feuille = papier(papierMm);
    QSizeF mm = feuille.size(QPageSize::Millimeter);
    if (m_orientation == QPageLayout::Landscape)
        mm.transpose();
    ServiceImpression::Page page;
    page.resolution = kResolutionPage;
    auto courante = std::make_unique<FeuilleEnregistree>(mm, kResolutionPage);
    auto p = std::make_unique<QPainter>();
    if (!p->begin(courante.get()))
        throw EPrinter("La page du rapport n'a pas pu être produite");
    FinirOuLaisser([&] {
        peindreBandes(*p, feuille, [&] {
            p->end();
            page.feuilles.append(*courante);
            courante = std::make_unique<FeuilleEnregistree>(mm, kResolutionPage);
            if (!p->begin(courante.get()))
                throw EPrinter("La page du rapport n'a pas pu être produite");
        });
    }, *p, p, courante);
    page.feuilles.append(*courante);
    return page;
}

void TQuickRep::peindreBandes(QPainter &p, const QPageSize &feuille, const std::function<void()> &nouvelleFeuille)
{
    bool moreData = true;
    // Positions are converted to device pixels rather than scaling the painter, which
    // would scale the fonts' point sizes too.
    const double scale = kResolutionPage / TQRPrintable::kDixiemesParPouce;
    const double hautDePage = m_margins.top();
    const double basDePage = feuille.size(QPageSize::Millimeter).height() * 10 - m_margins.bottom();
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
                nouvelleFeuille();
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
}
