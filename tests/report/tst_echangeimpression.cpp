// The print exchange against a print system of the test's own making: what each answer, each
// silence and each dropped connection of the server becomes for the user, which jobs are
// cancelled, and that the deadline is each request's, not the whole print's.
#include "EchangeImpression.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <new>
#include <thread>

namespace {

using Issue = ServiceImpression::Issue;
using Sort = ServiceImpression::Sort;
using Genre = FinImpression::Genre;

// How the print system answers one step: with `issue` after `dureeMs`; a step that is `muet`
// never answers and waits for its deadline or its abandon, as a hung server does.
struct Pas
{
    Issue issue = Issue::Ok;
    // A least duration: if the wait ends first, `issue` is dropped and the step returns
    // SansReponse, unless it is `sourd`.
    int dureeMs = 0;
    bool muet = false;
    // Not to be combined with `muet`: such a step would have no way out of its loop.
    bool sourd = false; // takes its `dureeMs` whatever the deadline and the abandon say
    // Looked at before anything else: the step throws at once, whatever its other fields.
    bool manqueDeMemoire = false;
};

struct Scenario
{
    // A default scenario is a print that succeeds: each step answers Ok at once, and the job is
    // left waiting in its queue.
    ServiceImpression::Imprimante imprimante{QStringLiteral("Bureau"), "iso_a4_210x297mm", {210, 297}};
    Pas recherche, ouverture, envoi, sort;
    // Counts only when the sending goes unanswered: it then decides between cancelling the job and
    // declaring its fate unknown.
    bool envoiEntier = true; // the page left whole before the answer was awaited
    Sort sortTravail = Sort::EnAttente;
};

// What the exchange did, seen from the print system.
struct Journal
{
    // The exchange calls the service from another thread while the test reads the journal, so both
    // sides take this lock.
    std::mutex verrou;
    QStringList appels;
    QByteArray page;
    void noter(const QString &appel)
    {
        const std::lock_guard garde(verrou);
        appels << appel;
    }
    QStringList lire()
    {
        // The list is copied under the lock, so the caller compares a snapshot that later calls
        // cannot change.
        const std::lock_guard garde(verrou);
        return appels;
    }
};

// Each method notes its call before playing its step, so the journal also shows requests that
// never answer or that throw. The journal is shared because a service held in a deaf step may
// outlast the test's wait for it.
class ServiceEssai final : public ServiceImpression
{
public:
    ServiceEssai(Scenario scenario, std::shared_ptr<Journal> journal)
        : m_scenario(std::move(scenario))
        , m_journal(std::move(journal))
    {
    }

    Issue chercherImprimante(Imprimante &imprimante, const Attente &attente) override
    {
        m_journal->noter(QStringLiteral("chercher"));
        // Filled in whatever the outcome, so the exchange has to go by the returned Issue and not
        // by the printer's fields.
        imprimante = m_scenario.imprimante;
        return jouer(m_scenario.recherche, attente);
    }
    Issue ouvrirTravail(const Imprimante &, const QString &titre, const Attente &attente) override
    {
        // The title is noted as received. With the preview's title, which starts with a space, the
        // entry has two spaces after "ouvrir".
        m_journal->noter(QStringLiteral("ouvrir ") + titre);
        return jouer(m_scenario.ouverture, attente);
    }
    Issue envoyerPage(const Page &page, const Attente &attente, bool &pageEntiere) override
    {
        m_journal->noter(QStringLiteral("envoyer"));
        {
            // The lock is released before the step is played; held through a silent step, it would
            // block every reader of the journal until the deadline.
            const std::lock_guard garde(m_journal->verrou);
            m_journal->page = page.pdf;
        }
        // Set before the step is played, so that the value stands even when the answer never comes
        // or the step throws.
        pageEntiere = m_scenario.envoiEntier;
        return jouer(m_scenario.envoi, attente);
    }
    Issue lireSort(Sort &sort, const Attente &attente) override
    {
        m_journal->noter(QStringLiteral("sort"));
        sort = m_scenario.sortTravail;
        return jouer(m_scenario.sort, attente);
    }
    // Answers at once and ignores its wait: the tests only look at whether a cancel was asked for,
    // and when.
    void annuler(const Attente &) override { m_journal->noter(QStringLiteral("annuler")); }

private:
    static Issue jouer(const Pas &pas, const Attente &attente)
    {
        if (pas.manqueDeMemoire)
            throw std::bad_alloc();
        QElapsedTimer horloge;
        horloge.start();
        // A step with no duration that is not silent skips the loop and gives its `issue` even if
        // the wait is already over.
        while (pas.muet || horloge.elapsed() < pas.dureeMs) {
            if (attente.finie() && !pas.sourd)
                return Issue::SansReponse;
            // The wait is polled every 2 ms, so a step notices its deadline or its abandon about
            // that late.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pas.issue;
    }

    Scenario m_scenario;
    std::shared_ptr<Journal> m_journal;
};

// Common end of most failure messages, starting with the narrow no-break space that French puts
// before a colon. Rows without it expect a message that stops earlier.
const QString kNonImprime = QStringLiteral("\u202F: le rapport n'a pas été imprimé");

} // namespace

// Lets QTest carry a whole scenario in a data column. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scenario)

class tst_EchangeImpression : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this after each test and each data row, failed ones included. It drops the
    // installed factory, along with the scenario and journal it captured.
    void cleanup() { RemplacerServiceImpression({}); }

    void finDeChaqueEchange_data();
    void finDeChaqueEchange();
    void leDelaiEstCeluiDeChaqueRequete();
    void renoncerAnnuleLeTravailSansRienDire();
    void fermerNAttendPasUnServeurQuiNeRepondPas();

private:
    // Runs one exchange that is given a page as soon as the printer is known.
    FinImpression imprimer(const Scenario &scenario, std::shared_ptr<Journal> journal, int delaiMs = 400);
};

FinImpression tst_EchangeImpression::imprimer(const Scenario &scenario, std::shared_ptr<Journal> journal, int delaiMs)
{
    // Installed before the exchange starts. The factory holds its own copy of the scenario and a
    // share of the journal.
    RemplacerServiceImpression([scenario, journal] { return std::make_unique<ServiceEssai>(scenario, journal); });
    EchangeImpression echange(QStringLiteral(" Aperçu avant impression"), delaiMs);
    // With the exchange as context object, the page is given in the exchange's own thread, and the
    // connection goes away with it.
    QObject::connect(&echange, &EchangeImpression::imprimanteTrouvee, &echange,
                     [&echange] {
                         ServiceImpression::Page page;
                         page.pdf = QByteArrayLiteral("%PDF");
                         echange.donnerPage(page);
                     });
    // The spy is in place before the start, so that no end can be signalled unseen.
    QSignalSpy fins(&echange, &EchangeImpression::termine);
    echange.demarrer();
    // A missing end is returned as an Abandon whose text no row expects, so the comparison of
    // messages fails and shows the reason.
    if (!fins.wait(10000) || fins.size() != 1)
        return {Genre::Abandon, QStringLiteral("no end signalled")};
    // Nothing more comes after the end.
    QTest::qWait(20);
    if (fins.size() != 1)
        return {Genre::Abandon, QStringLiteral("signalled twice")};
    return fins.first().first().value<FinImpression>();
}

void tst_EchangeImpression::finDeChaqueEchange_data()
{
    // The genre travels as an int, so only Scenario needs declaring as a metatype here.
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<int>("genre");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("appels"); // what the print system was asked, in order

    const QString titre = QStringLiteral("ouvrir  Aperçu avant impression");
    const QStringList jusquAuSort{"chercher", titre, "envoyer", "sort"};
    const QStringList recherche{"chercher"};
    const QStringList envoiAnnule{"chercher", titre, "envoyer", "annuler"};
    const int remise = int(Genre::Remise), echec = int(Genre::Echec);

    // The scenario is reset before each further row, so that a row differs from the successful
    // print only by the fields it sets.
    Scenario s;
    QTest::newRow("queued: nothing to say") << s << remise << QString() << jusquAuSort;

    s = {};
    // A stopped printer is not a failure: the calls are those of a normal print and the genre
    // stays Remise, but the user gets a message.
    s.imprimante.arretee = true;
    QTest::newRow("stopped printer: the page waits in its queue")
        << s << remise
        << "L'imprimante Bureau est arrêtée\u202F: le rapport attend dans sa file et sera imprimé quand elle sera "
           "remise en marche"
        << jusquAuSort;

    s = {};
    s.recherche.issue = Issue::ServeurAbsent;
    QTest::newRow("no server") << s << echec << "Le serveur d'impression n'est pas en marche" + kNonImprime
                               << recherche;
    s = {};
    // A silent step lasts until the deadline, here the 400 ms that imprimer() takes by default.
    s.recherche.muet = true;
    QTest::newRow("server silent at the look-up")
        << s << echec << "Le serveur d'impression ne répond pas" + kNonImprime << recherche;
    s = {};
    s.recherche.issue = Issue::ConnexionPerdue;
    QTest::newRow("server gone at the look-up") << s << echec << "Le serveur d'impression s'est arrêté" + kNonImprime
                                                << recherche;
    s = {};
    s.recherche.issue = Issue::AucuneImprimante;
    QTest::newRow("no printer") << s << echec << "Aucune imprimante n'est installée" << recherche;
    s = {};
    s.recherche.issue = Issue::SansDefaut;
    // The only row with a genre of its own for a failed look-up; the message does not add that the
    // report was not printed.
    QTest::newRow("no default printer: the error alone")
        << s << int(Genre::SansDefaut) << "Aucune imprimante par défaut sélectionnée" << recherche;
    s = {};
    s.recherche.issue = Issue::BibliothequeAbsente;
    QTest::newRow("no client library")
        << s << echec << "La bibliothèque d'impression libcups n'a pas pu être chargée" + kNonImprime << recherche;

    s = {};
    // The look-up itself answers Ok: it is the exchange that reads `accepte` and ends before
    // asking for a job.
    s.imprimante.accepte = false;
    QTest::newRow("printer refusing jobs: no job asked for")
        << s << echec << "L'imprimante Bureau refuse les travaux d'impression" + kNonImprime << recherche;
    s = {};
    // The same message as above, but found out one step later. No job was opened, so there is none
    // to cancel.
    s.ouverture.issue = Issue::FileFermee;
    QTest::newRow("job refused by a printer that stopped accepting")
        << s << echec << "L'imprimante Bureau refuse les travaux d'impression" + kNonImprime
        << QStringList{"chercher", titre};

    s = {};
    s.ouverture.issue = Issue::Indisponible;
    QTest::newRow("a print system that cannot take the page: never the printer's fault")
        << s << echec << "L'impression directe n'est pas encore possible sur ce système" + kNonImprime
        << QStringList{"chercher", titre};

    s = {};
    // From here on a job is open, so a failed sending is followed by a cancel. That holds although
    // `envoiEntier` is true: a lost connection is not treated like a silence.
    s.envoi.issue = Issue::ConnexionPerdue;
    QTest::newRow("server gone during the upload: never a refusal")
        << s << echec << "Le serveur d'impression s'est arrêté pendant l'impression" + kNonImprime << envoiAnnule;
    s = {};
    s.envoi.issue = Issue::Refus;
    QTest::newRow("document refused") << s << echec << "L'imprimante Bureau n'a pas pu prendre le rapport" + kNonImprime
                                      << envoiAnnule;
    s = {};
    s.envoi.muet = true;
    s.envoiEntier = false;
    QTest::newRow("server silent before the page left whole: cancelled")
        << s << echec << "Le serveur d'impression ne répond pas" + kNonImprime << envoiAnnule;
    s = {};
    // Only `envoiEntier` differs from the row above. The page may already be printing, so the user
    // is sent to check the queue and no cancel goes out.
    s.envoi.muet = true;
    QTest::newRow("server silent once the page left whole: fate unknown, no cancel")
        << s << int(Genre::SortInconnu)
        << "Le serveur d'impression ne répond plus\u202F: on ne sait pas si le rapport a été imprimé. Vérifiez la "
           "file d'attente de l'imprimante Bureau avant de l'imprimer à nouveau"
        << QStringList{"chercher", titre, "envoyer"};

    s = {};
    // The reading of the state succeeds and its content is the bad news. The server has already
    // dropped the job, so no cancel follows.
    s.sortTravail = Sort::Annule;
    QTest::newRow("job dropped by the server after taking the page")
        << s << echec << "L'imprimante Bureau n'a pas pu prendre le rapport" + kNonImprime << jusquAuSort;
    s = {};
    // Once the sending has answered Ok the report counts as handed over; a failure to read the
    // job's state changes neither the genre nor the empty message.
    s.sort.muet = true;
    QTest::newRow("no word on the job's state after the page was accepted: handed over")
        << s << remise << QString() << jusquAuSort;
    s = {};
    s.sort.issue = Issue::ConnexionPerdue;
    QTest::newRow("server gone after accepting the page: handed over") << s << remise << QString() << jusquAuSort;

    s = {};
    // Thrown while the job is being opened, so the exchange holds no job and cancels nothing.
    s.ouverture.manqueDeMemoire = true;
    QTest::newRow("out of memory") << s << int(Genre::Memoire) << "Mémoire insuffisante" + kNonImprime
                                   << QStringList{"chercher", titre};
    s = {};
    s.envoi.manqueDeMemoire = true;
    QTest::newRow("out of memory once the job is open: cancelled")
        << s << int(Genre::Memoire) << "Mémoire insuffisante" + kNonImprime << envoiAnnule;
}

void tst_EchangeImpression::finDeChaqueEchange()
{
    QFETCH(Scenario, scenario);
    QFETCH(int, genre);
    QFETCH(QString, message);
    QFETCH(QStringList, appels);

    auto journal = std::make_shared<Journal>();
    const FinImpression fin = imprimer(scenario, journal);
    // The message is compared first because it says most about a failure, including the two texts
    // imprimer() returns when the end is missing or doubled.
    QCOMPARE(fin.message, message);
    QCOMPARE(int(fin.genre), genre);
    QCOMPARE(journal->lire(), appels);
    // The bytes are checked only where the sending was reached; in the other rows the journal's
    // page stays empty.
    if (appels.contains(QLatin1String("envoyer")))
        QCOMPARE(journal->page, QByteArrayLiteral("%PDF"));
}

void tst_EchangeImpression::leDelaiEstCeluiDeChaqueRequete()
{
    // Each step takes 60 % of the deadline: the four together take more than twice the
    // deadline, and the page is handed over all the same.
    constexpr int kDelaiMs = 200;
    Scenario s;
    // 200 x 6 / 10 = 120 ms a step, 480 ms for the four. A single deadline for the whole print
    // would run out at 200 ms, during the second step.
    s.recherche.dureeMs = s.ouverture.dureeMs = s.envoi.dureeMs = s.sort.dureeMs = kDelaiMs * 6 / 10;
    auto journal = std::make_shared<Journal>();
    QElapsedTimer horloge;
    horloge.start();
    const FinImpression fin = imprimer(s, journal, kDelaiMs);
    QCOMPARE(int(fin.genre), int(Genre::Remise));
    QCOMPARE(fin.message, QString());
    // Only a lower bound, 400 ms: it proves that the steps really took their time, and a slow
    // machine cannot fail it.
    QVERIFY(horloge.elapsed() > 2 * kDelaiMs);
}

void tst_EchangeImpression::renoncerAnnuleLeTravailSansRienDire()
{
    // The report gives no page: the job opened for it is cancelled and nothing is signalled.
    auto journal = std::make_shared<Journal>();
    RemplacerServiceImpression([journal] { return std::make_unique<ServiceEssai>(Scenario{}, journal); });
    EchangeImpression echange(QStringLiteral("titre"));
    // Giving up from within the signal is the earliest moment the report can do so; the journal
    // below still expects the job to be opened, then cancelled.
    QObject::connect(&echange, &EchangeImpression::imprimanteTrouvee, &echange, [&] { echange.renoncer(); });
    QSignalSpy fins(&echange, &EchangeImpression::termine);
    QSignalSpy trouvee(&echange, &EchangeImpression::imprimanteTrouvee);
    echange.demarrer();
    QVERIFY(trouvee.wait(5000));
    // Retried because the cancel may come after the signal that trouvee waited for. The list has
    // no "envoyer": no page is sent.
    QTRY_COMPARE(journal->lire(), (QStringList{"chercher", "ouvrir titre", "annuler"}));
    // Leaves time for a late end signal to be delivered, without which the count of 0 would prove
    // little.
    QTest::qWait(20);
    QCOMPARE(fins.size(), 0);
}

void tst_EchangeImpression::fermerNAttendPasUnServeurQuiNeRepondPas()
{
    // The program ends during a look-up that the print system holds, deaf to the abandon: the
    // end waits a moment, no more.
    auto journal = std::make_shared<Journal>();
    Scenario s;
    // Makes the step ignore the abandon that closing brings, so it holds its thread for the full 5
    // seconds.
    s.recherche.sourd = true;
    s.recherche.dureeMs = 5000;
    RemplacerServiceImpression([s, journal] { return std::make_unique<ServiceEssai>(s, journal); });
    QElapsedTimer horloge;
    {
        // A deadline of 60 s, far beyond the step's length, so that it cannot be what ends the
        // wait.
        EchangeImpression echange(QStringLiteral("titre"), 60000);
        echange.demarrer();
        // Closing must find the look-up under way; before that there would be nothing to wait for
        // and the test would pass for no reason.
        QTRY_COMPARE(journal->lire(), QStringList{"chercher"});
        horloge.start();
        // The block ends right after this, so the time measured also covers the destruction of the
        // exchange, which must not wait for the held step either.
        echange.fermer();
    }
    // The 100 ms on top allow for scheduling delays.
    QVERIFY2(horloge.elapsed() <= EchangeImpression::kDelaiFermetureMs + 100, qPrintable(QString::number(horloge.elapsed())));
}

int main(int argc, char *argv[])
{
    // The exchange's signals and QSignalSpy::wait need an event loop, but nothing here needs a
    // display, so a QCoreApplication is enough.
    QCoreApplication application(argc, argv);
    tst_EchangeImpression test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_echangeimpression.moc"
