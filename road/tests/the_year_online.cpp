// The year's online payments: the families' receivables sent to the exchange service (here a local
// server speaking its protocol over HTTPS with a client certificate), the payments they made fetched
// back and recorded as pending online receipts, the receipts the service could not tie corrected,
// and the whole posted on the posting sheets of online receipts with their draft entries.
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "ledrin/online_payments/payments_received.h"
#include "ledrin/online_payments/pending_receipts.h"
#include "ledrin/online_payments/posting/posting_sheet_report.h"
#include "ledrin/online_payments/posting/posting_sheets.h"
#include "ledrin/online_payments/receipt_editing.h"
#include "ledrin/online_payments/receivables_sent.h"
#include "platform/http/testing/local_service.h"
#include "road/tests/the_year.h"

namespace qor::road::annee {

namespace {

namespace tp = ledrin::online_payments;
using http::testing::Answer;

// The establishment whose families pay online: the college the agency keeps the books of, with its
// two annexes (the agency itself bills no pupil).
const QString kCollegeEnLigne = QStringLiteral("0750002B");

// Builds the status document of an exchange task. The routes below serve it with EN_ATTENTE when a
// request is accepted, then EN_COURS or REUSSI when the task is polled. Both arguments are
// inserted without escaping, so they must hold no XML markup characters.
QString Tache(const QString& id, const QString& statut) {
    return QStringLiteral("<?xml version=\"1.0\"?><tache id=\"%1\"><statut>%2</statut><timeStamp>t</timeStamp></tache>")
        .arg(id, statut);
}

// One receivable as the sent document gives it.
struct CreanceEnvoyee {
    // All fields stay the raw text of the document; the amounts in it may use a decimal comma and
    // are only parsed where they are compared.
    QString etab, numero, montant, encQor, prelev;
};

// Reads the document as a stream: the last element opened names the field, the text that follows
// fills it, and the closing creance tag pushes the record. The result keeps document order, which
// the comparison with the offered receivables relies on.
std::vector<CreanceEnvoyee> LireCreancesEnvoyees(const QByteArray& xml) {
    std::vector<CreanceEnvoyee> r;
    QXmlStreamReader x(xml);
    CreanceEnvoyee c;
    QString champ;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            champ = x.name().toString();
            // Starting from an empty record keeps a field missing in one receivable from
            // inheriting the value of the one before.
            if (champ == QLatin1String("creance")) c = CreanceEnvoyee{};
        } else if (x.isCharacters() && !x.isWhitespace()) {
            const QString t = x.text().toString();
            if (champ == QLatin1String("etab")) c.etab = t;
            else if (champ == QLatin1String("numero")) c.numero = t;
            else if (champ == QLatin1String("montant")) c.montant = t;
            else if (champ == QLatin1String("enc-qor")) c.encQor = t;
            else if (champ == QLatin1String("prelev")) c.prelev = t;
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("creance")) r.push_back(c);
            // Forgetting the name at each closing tag means that text standing between two
            // elements is never taken for a field.
            champ.clear();
        }
    }
    // A malformed document also ends the loop, so without this check a truncated one would pass
    // for a shorter list.
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return r;
}

// A payment as the service sends it back.
struct PaiementServi {
    // The service's own number for the payment. Reception asks for what follows the highest one
    // recorded, so the numbers given in the test must rise above it.
    int id = 0;
    QString etab, creance, tireur;
    Currency montant;
};

// The service's answer, written as an XML writer writes it (texts escaped).
QString DocumentPaiements(const QString& uaj, const std::vector<PaiementServi>& paiements) {
    QString s;
    QXmlStreamWriter w(&s);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("qor-transactions"));
    w.writeStartElement(QStringLiteral("parametres"));
    w.writeTextElement(QStringLiteral("uaj"), uaj);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("donnees"));
    w.writeStartElement(QStringLiteral("encaissements"));
    for (const auto& p : paiements) {
        w.writeStartElement(QStringLiteral("encaissement"));
        // Date, object and pupil are the same for each payment; only the number, establishment,
        // receivable, payer and amount vary, and these are what the checks afterwards look at.
        const std::pair<const char*, QString> champs[] = {
            {"enc-id", QString::number(p.id)},  {"etab", p.etab},
            {"num-creance", p.creance},          {"date-enc", QStringLiteral("2018-06-19T20:15:00")},
            {"objet", QStringLiteral("Frais Scolaires")}, {"montant", tp::MontantTP(p.montant)},
            {"tireur", p.tireur},                {"eleve", QStringLiteral("ELEVE")}};
        for (const auto& [nom, valeur] : champs) w.writeTextElement(QString::fromLatin1(nom), valeur);
        w.writeEndElement();
    }
    // Closes the elements still open (encaissements, donnees and the root) as well as the
    // document, which is why they have no end call of their own.
    w.writeEndDocument();
    return s;
}

// The exchange's waits shortened to the local server's pace.
template <typename Module>
void AuRythmeLocal(Module& m) {
    // Asks for the task's state every 20 ms and drops the pause. It has to be applied to a module
    // before its exchange starts, as is done for both the sending and the reception.
    m.delais.sondage = std::chrono::milliseconds(20);
    m.delais.pause = std::chrono::milliseconds(0);
}

// Connection settings for the local server: its address, the authority that signed its
// certificate, and the client certificate, key and pass phrase.
tp::TSynchroParams Service(const http::testing::Pki& pki, const QString& url) {
    tp::TSynchroParams p;
    p.url = url;
    p.autorites = pki.caPem();
    // The three callbacks hold their own copies, so the settings stay usable whatever becomes of
    // the Pki object they were built from.
    const QByteArray cert = pki.clientCertPem(), key = pki.clientKeyPem(), phrase = pki.passPhrase;
    p.certificat = [cert] { return cert; };
    p.cle = [key] { return key; };
    p.phrase = [phrase] { return phrase; };
    return p;
}

// What the receivables of the establishment and of its annexes have realised, together.
Currency RealiseEnTout(db::Connection& c, const QString& etablissement) {
    return Montant(c, QStringLiteral("SELECT COALESCE(SUM(MONTANT_REALISE), 0) FROM CREANCES WHERE ETABLISSEMENT_ID = :E OR "
                                     "ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :E)"),
                   {{QStringLiteral("E"), etablissement}});
}

// Amount realised on a single receivable. The test reads it before and after an operation and
// checks the difference, so that what was collected earlier does not matter.
Currency Realise(db::Connection& c, std::int64_t creance) {
    return Montant(c, QStringLiteral("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = :C"), {{QStringLiteral("C"), creance}});
}

}  // namespace

// The college's families pay online. The receivables owed are sent by the first accountant's
// workstation (the document checked against its schema and, amount by amount, against the base);
// the service answers three payments: one settling a college receivable whole, one paying part of
// an annex's, one on a number the base does not know. The second workstation fetches them after the
// last payment recorded, corrects the receipts the service could not tie (the demonstration's one
// and the year's) onto receivables still owed, and posts every pending receipt on the posting sheets,
// printed from their preview: each receipt dated, one balanced draft entry per pair of accounts, the
// college's payment account debited with every line it received.
void LAnnee::PaiementsEnLigne() {
    // Declared ahead of the server so that the directory holding the certificates is removed only
    // after the server is gone.
    QTemporaryDir pkiDir;
    ASSERT_TRUE(pkiDir.isValid());
    const auto pki = http::testing::MakePki(pkiDir.path());
    ASSERT_TRUE(pki.ok) << pki.error.toStdString();
    // The send is accepted with task T1, whose state is listed first as running and then as done:
    // the client has to go on polling after an answer that is neither success nor failure.
    auto serveur = http::testing::LocalServer::Https(
        pki, QJsonObject{{QStringLiteral("POST /envoi/async/ts-tpa-creances/"),
                          QJsonArray{Answer(202, Tache(QStringLiteral("T1"), QStringLiteral("EN_ATTENTE")))}},
                         {QStringLiteral("GET /tache/T1"), QJsonArray{Answer(200, Tache(QStringLiteral("T1"), QStringLiteral("EN_COURS"))),
                                                                      Answer(200, Tache(QStringLiteral("T1"), QStringLiteral("REUSSI")))}}});
    ASSERT_TRUE(serveur->started());
    const auto service = Service(pki, serveur->base());

    // ---- the receivables sent ----
    comptables[0]->Activer();
    auto& g = comptables[0]->C();
    // Each accountant's workstation at the agency, working for the college.
    const auto auCollege = [](Poste& p) {
        SessionContext s = p.Context();
        s.etablissementId = kCollegeEnLigne;
        return s;
    };
    tp::TdmCreancesTP creancesTP(comptables[0]->Dm(), auCollege(*comptables[0]), service);
    AuRythmeLocal(creancesTP);
    // The year's receivables still owed are the agency's revenue orders and mémoires: none is a
    // family's, so none goes to the service.
    const long long duesAgence = Entier(g, QStringLiteral("SELECT COUNT(*) FROM CREANCES C JOIN VERSIONS_CREANCES V ON "
                                                          "V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
                                                          "WHERE C.ETABLISSEMENT_ID = :E AND V.MONTANT_TOTAL > C.MONTANT_REALISE"),
                                        {{QStringLiteral("E"), kEtablissement}});
    // Gives the next check its meaning: with no agency receivable owed, an empty offer would prove
    // nothing about the filter on families.
    EXPECT_GT(duesAgence, 0);
    EXPECT_TRUE(creancesTP.Creances(kEtablissement).empty()) << "a receivable that is not a family's is offered online";
    const auto offertes = creancesTP.Creances(kCollegeEnLigne);
    // The payments need two different receivables, one of the college and one of an annex.
    ASSERT_GE(offertes.size(), 2u);
    // Read before the send, since the new transfer must take the next number: with 4 as the
    // highest, 5 is expected; with no transfer yet, COALESCE gives 0 and the first is 1.
    const int dernierEnvoi = static_cast<int>(Entier(g, QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM TRANSFERTS_CG WHERE "
                                                                       "ETABLISSEMENT_ID = :E AND ORIGINE = 'TP'"),
                                                     {{QStringLiteral("E"), kCollegeEnLigne}}));
    const tp::ResultatEnvoi envoye = creancesTP.TransfertXML(kCollegeEnLigne);
    ASSERT_TRUE(envoye.succes) << envoye.erreur.toStdString();
    EXPECT_EQ(envoye.numero, dernierEnvoi + 1);
    EXPECT_EQ(envoye.creances, static_cast<int>(offertes.size()));
    // The transfer must also leave one detail row per receivable offered, found through its header
    // by establishment, origin and number.
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_TP P JOIN TRANSFERTS_CG T ON T.TRANSFERT_CG_ID = "
                                       "P.TRANSFERT_CG_ID WHERE T.ETABLISSEMENT_ID = :E AND T.ORIGINE = 'TP' AND T.NUMERO = :N"),
                     {{QStringLiteral("E"), kCollegeEnLigne}, {QStringLiteral("N"), envoye.numero}}),
              static_cast<long long>(offertes.size()));
    auto requetes = serveur->requests();
    ASSERT_FALSE(requetes.isEmpty());
    // The server has served nothing before the send, so its first recorded request is the
    // document's POST. The body is kept in base64 and decoded here to the bytes sent.
    ASSERT_EQ(requetes[0][QStringLiteral("method")].toString(), QStringLiteral("POST"));
    const QByteArray envoyeXml = QByteArray::fromBase64(requetes[0][QStringLiteral("body")].toString().toLatin1());
    const QString fichierCreances = QDir(fichiers.path()).filePath(QStringLiteral("creances_%1.xml").arg(kCollegeEnLigne));
    file::WriteWholeFile(fichierCreances, {envoyeXml});
    QProcess lint;
    // xmllint reports schema errors on its error channel; merging the channels lets readAll show
    // them in the failure message.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), QStringLiteral("--schema"),
                qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/ledrin/online_payments/qor-creances.xsd"),
                fichierCreances});
    // False when the program could not be started as well as when it runs over 30 seconds, so
    // xmllint must be installed where the test runs.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
    // Amount by amount: the document carries each receivable offered, its total and what was
    // collected outside the service.
    const auto envoyees = LireCreancesEnvoyees(envoyeXml);
    // The loop below pairs the two lists by position. Equal sizes keep its indexes in range, and
    // the number compared for each pair shows that the order is the same.
    ASSERT_EQ(envoyees.size(), offertes.size());
    Currency totalEnvoye, resteEnvoye;
    for (std::size_t i = 0; i < offertes.size(); ++i) {
        const auto& o = offertes[i];
        const auto& e = envoyees[i];
        SCOPED_TRACE(o.numero.toStdString());
        EXPECT_EQ(e.etab, o.etablissementId);
        EXPECT_EQ(e.numero, o.numero);
        // The text is copied because replace works in place and the record is const. A comma
        // becomes a point before parsing: "125,50" is read as 125.50.
        const auto montant = Currency::parseDecimal(QString(e.montant).replace(QLatin1Char(','), QLatin1Char('.')));
        const auto horsService = Currency::parseDecimal(QString(e.encQor).replace(QLatin1Char(','), QLatin1Char('.')));
        // Parsing gives an optional; both must hold a value before they are dereferenced below.
        ASSERT_TRUE(montant && horsService);
        EXPECT_EQ(*montant, Montant(g, QStringLiteral("SELECT MONTANT_TOTAL FROM VERSIONS_CREANCES WHERE VERSION_CREANCE_ID = :V"),
                                    {{QStringLiteral("V"), o.versionId}}));
        // Collected outside the service is all that was realised less what came through it: 80.00
        // realised with 30.00 paid online gives 50.00. A receivable with no online amount counts
        // as 0.00 online.
        EXPECT_EQ(*horsService, o.montantRealise - o.montantTP.value_or(Currency()));
        totalEnvoye += *montant;
        resteEnvoye += o.montantReste;
    }

    // ---- the payments received ----
    // A college receivable paid whole, an annex's paid in part, and a number the base does not know.
    const tp::CreanceTP* duCollege = nullptr;
    const tp::CreanceTP* dAnnexe = nullptr;
    for (const auto& o : offertes) {
        if (!duCollege && o.etablissementId == kCollegeEnLigne && o.montantReste > Currency()) duCollege = &o;
        // Strictly more than 10.00, because exactly 10.00 would be settled whole by the payment
        // below and the partial case would be lost.
        if (!dAnnexe && o.etablissementId != kCollegeEnLigne && o.montantReste > Euros("10.00")) dAnnexe = &o;
    }
    ASSERT_TRUE(duCollege && dAnnexe) << "no college and annex receivable owed";
    comptables[1]->Activer();
    auto& h = comptables[1]->C();
    const SessionContext college2 = auCollege(*comptables[1]);
    tp::TdmAssistRecepEncTP reception(comptables[1]->Dm(), college2, service);
    AuRythmeLocal(reception);
    // Read before any payment is served. The three payments are numbered just above it (after 41
    // come 42, 43 and 44), so the later conditions on a number above this one select them and no
    // older receipt.
    const int dernierPaiement = reception.DernierNumeroPaiement();
    ASSERT_GT(dernierPaiement, 0);
    // The order matters: the two payments on known receivables come first and the unknown number
    // last, and the states are later checked as one string in this order.
    const std::vector<PaiementServi> paiements{
        {dernierPaiement + 1, kCollegeEnLigne, duCollege->numero, QStringLiteral("FAMILLE DE L'ANNEE"), duCollege->montantReste},
        {dernierPaiement + 2, dAnnexe->etablissementId, dAnnexe->numero, QStringLiteral("FAMILLE DE L'ANNEXE"), Euros("10.00")},
        {dernierPaiement + 3, kCollegeEnLigne, QStringLiteral("18CB119999990"), QStringLiteral("FAMILLE INCONNUE"), Euros("12.50")},
    };
    Currency totalPaye;
    for (const auto& p : paiements) totalPaye += p.montant;
    const QString documentRecu = DocumentPaiements(kCollegeEnLigne, paiements);
    // The fetch takes three calls: the request opens task R1, the task's state reports success,
    // and the document is then read under the request's path followed by the task's number.
    serveur->setRoutes(QJsonObject{
        {QStringLiteral("GET /recup/async/ts-tpa-transactions"),
         QJsonArray{Answer(202, Tache(QStringLiteral("R1"), QStringLiteral("EN_ATTENTE")))}},
        {QStringLiteral("GET /tache/R1"), QJsonArray{Answer(200, Tache(QStringLiteral("R1"), QStringLiteral("REUSSI")))}},
        {QStringLiteral("GET /recup/async/ts-tpa-transactions/R1"), QJsonArray{Answer(200, documentRecu)}}});
    // These amounts and the agency's balances must be taken before reception, as the checks that
    // follow measure only what changed since.
    const Currency realiseAvant = RealiseEnTout(h, kCollegeEnLigne);
    const Currency collegeAvant = Realise(h, duCollege->creanceId), annexeAvant = Realise(h, dAnnexe->creanceId);
    const auto soldesAgence = Soldes(h);
    reception.ReceptionXML();
    requetes = serveur->requests();
    EXPECT_EQ(requetes.last()[QStringLiteral("headers")].toObject()[QStringLiteral("Code-Rne")].toString(), kCollegeEnLigne);
    // The list also holds the requests of the earlier send and the polling of the tasks, so it is
    // enough that one of them carries the last recorded number.
    bool depuis = false;
    for (const auto& r : requetes)
        depuis |= r[QStringLiteral("headers")].toObject()[QStringLiteral("From-Transaction-Id")].toString() ==
                  QString::number(dernierPaiement);
    EXPECT_TRUE(depuis) << "the payments are not asked for after the last one recorded";
    file::WriteWholeFile(QDir(fichiers.path()).filePath(QStringLiteral("paiements_%1.xml").arg(kCollegeEnLigne)),
                         {documentRecu.toUtf8()});
    // The payments are first held by the module; nothing is looked up in the base for them until
    // EnregistrerEncaissements has been called.
    ASSERT_EQ(reception.Encaissements().size(), paiements.size());
    Currency lu;
    for (const auto& e : reception.Encaissements()) lu += e.montant;
    EXPECT_EQ(lu, totalPaye) << "the payments read are not the document's";
    int trouvees = 0;
    // The result is true when a receivable is missing, and the argument receives how many were
    // found: here two of the three.
    EXPECT_TRUE(reception.ControlerCreances(trouvees)) << "the unknown receivable is not seen missing";
    EXPECT_EQ(trouvees, 2);
    ASSERT_EQ(reception.EnregistrerEncaissements(), 3);
    const db::NamedValues depuisDernier{{QStringLiteral("N"), dernierPaiement}, {QStringLiteral("E"), kCollegeEnLigne}};
    // Shared tail of two queries, hence the space it begins with. It keeps the receipts above the
    // last number for the college or for its annexes.
    const QString nouveaux = QStringLiteral(
        " FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS A ON A.ETAB_ID = R.ETAB_ID WHERE R.NUMERO > :N AND "
        "(A.ETABLISSEMENT_ID = :E OR A.ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :E))");
    EXPECT_EQ(Montant(h, QStringLiteral("SELECT COALESCE(SUM(R.MONTANT), 0)") + nouveaux, depuisDernier), totalPaye);
    // The states are joined in number order: A for each of the two payments tied to a receivable,
    // R for the one on the unknown number. R is the state that the correction loop looks for.
    EXPECT_EQ(Texte(h, QStringLiteral("SELECT GROUP_CONCAT(R.ETAT ORDER BY R.NUMERO SEPARATOR '')") + nouveaux, depuisDernier),
              QStringLiteral("AAR"));
    EXPECT_EQ(Montant(h, QStringLiteral("SELECT COALESCE(SUM(T.MONTANT), 0) FROM TELEPAIEMENTS T JOIN ETABLISSEMENTS A ON "
                                        "A.ETAB_ID = T.ETAB_ID WHERE T.ENC_ID > :N AND (A.ETABLISSEMENT_ID = :E OR "
                                        "A.ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :E))"),
                      depuisDernier),
              totalPaye);
    // The two receivables found move by their payments, and nothing else does.
    EXPECT_EQ(Realise(h, duCollege->creanceId) - collegeAvant, duCollege->montantReste);
    EXPECT_EQ(Realise(h, dAnnexe->creanceId) - annexeAvant, Euros("10.00"));
    // The unknown payment of 12.50 must not show here: if the college receivable had 100.00 left,
    // the total rises by 110.00 although 122.50 was paid.
    EXPECT_EQ(RealiseEnTout(h, kCollegeEnLigne) - realiseAvant, duCollege->montantReste + Euros("10.00"));
    EXPECT_EQ(Soldes(h), soldesAgence) << "a payment received writes no entry";
    Livres(QStringLiteral("paiements en ligne reçus"));

    // ---- the receipts to correct: each put whole on a receivable sent to the service and still owed ----
    tp::TdmEncaissementTP encaissements(comptables[1]->Dm(), college2);
    const QDate debut = encaissements.DebutPeriode(kCollegeEnLigne);
    ASSERT_TRUE(debut.isValid());
    int corriges = 0;
    Currency corrige;
    for (const auto& r : encaissements.EncaissementsEnAttente(kCollegeEnLigne, debut, kJour)) {
        // Receipts in another state are already tied, so their lines are left as they are.
        if (r.etat != QLatin1String("R")) continue;
        const auto stockees = encaissements.Lignes(r.id);
        tp::EditionEncaissementTP edition = tp::EditionDe(stockees);
        // Removing from the last line down keeps the indexes still to visit valid. The test before
        // the decrement also handles an unsigned index and a receipt without lines: three lines
        // give 2, 1, 0 and none gives no pass.
        for (std::size_t i = edition.lignes.size(); i-- > 0;) edition.Supprimer(i);
        const ledrin::receipts::CreanceOfferte* cible = nullptr;
        // Loaded again for each receipt, after the previous correction was saved. The list must
        // outlive cible, which points into it.
        const auto candidates = encaissements.ChargerCreances(kCollegeEnLigne, edition, -1);
        for (const auto& c : candidates)
            if (std::any_of(envoyees.begin(), envoyees.end(), [&](const CreanceEnvoyee& x) { return x.numero == c.numero; }) &&
                c.ResteARealiser() >= r.montant) {
                cible = &c;
                break;
            }
        ASSERT_NE(cible, nullptr) << "no receivable can take receipt " << r.numero;
        tp::LigneEncaissementTP l;
        l.creanceId = cible->creanceId;
        l.numeroCreance = cible->numero;
        l.compteId = cible->compteId;
        l.reference = cible->reference;
        l.montant = r.montant;
        edition.Prendre(-1, l);
        // Read at each pass rather than once, so the check still holds when two receipts are
        // corrected onto the same receivable.
        const Currency avant = Realise(h, cible->creanceId);
        // Receives both the new lines and those taken off the receipt. Success must leave the
        // receipt in state M and add its whole amount to the receivable chosen.
        const auto res = encaissements.Corriger(r.id, r.montant, edition.lignes, edition.supprimees);
        ASSERT_TRUE(res.enregistre) << res.message.toStdString();
        EXPECT_EQ(res.etat, QStringLiteral("M"));
        EXPECT_EQ(Realise(h, cible->creanceId), avant + r.montant);
        ++corriges;
        corrige += r.montant;
    }
    // At least one rather than exactly one: the payment just received on the unknown number is
    // certain, and earlier receipts awaiting correction may add to it.
    EXPECT_GE(corriges, 1) << "the payment on an unknown receivable waits for no correction";
    Livres(QStringLiteral("encaissements en ligne corrigés"));

    // ---- the posting sheets ----
    const auto attente = [&] {
        return Montant(h, QStringLiteral("SELECT COALESCE(SUM(R.MONTANT), 0) FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS A ON "
                                         "A.ETAB_ID = R.ETAB_ID WHERE R.DATE_VALIDATION IS NULL AND R.ENCAISSEMENT_TP_ID <> 0 AND "
                                         "(A.ETABLISSEMENT_ID = :E OR A.ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ "
                                         "WHERE ETABLISSEMENT_ID = :E))"),
                       {{QStringLiteral("E"), kCollegeEnLigne}});
    };
    const Currency aPoster = attente();
    // Receipts that were pending before this exchange are posted too, so the total can exceed that
    // of the three payments.
    EXPECT_GE(aPoster, totalPaye);
    ledrin::online_posting::TdmVisuFichesEcrituresTP fiches(comptables[1]->Dm(), college2);
    ASSERT_TRUE(fiches.ControlerValidationSession(kCollegeEnLigne));
    ASSERT_TRUE(fiches.ControlerDateEdition(kCollegeEnLigne));
    // Holds only once no receipt awaits correction, so the loop above has to come before the
    // posting.
    ASSERT_TRUE(fiches.ControlerEncaissementsAModifier(kCollegeEnLigne)) << "a receipt is still to correct";
    const QStringList ecrits = fiches.EtablissementsEcrits(kCollegeEnLigne);
    std::vector<std::int64_t> ecritures;
    std::vector<ledrin::online_posting::TEditionFE> items;
    QStringList pages;
    {
        // The run lives only in this block; its items, pages and entry numbers are copied to the
        // outer variables for the checks that follow.
        ledrin::online_posting::EditionFETP run(fiches, kCollegeEnLigne, QDateTime(kJour, QTime(17, 0)));
        ASSERT_FALSE(run.Vide());
        items = run.Items();
        TEntetePage entete = TEntetePage::Lire(h, kCollegeEnLigne);
        // The page header may come back without a working date or a financial year; the test's day
        // and 2018 then stand in so that the sheets can be printed.
        if (!entete.dateTravail.isValid()) entete.dateTravail = kJour;
        if (!entete.exercice) entete.exercice = 2018;
        entete.masqueMontant = QStringLiteral("0,.00");
        auto etat = ledrin::online_posting::CreerEtatFichesEcrituresTP(entete, items);
        const auto doc = etat->render();
        pages = PagesPdf(report::runHeadless(*etat, *doc, *report::headless()));
        ASSERT_FALSE(pages.isEmpty()) << "the posting sheets were not printed";
        // Called only after the sheets have been rendered and found not empty: a failed print
        // leaves the method before the run is completed. The entries' numbers are read after it.
        run.Terminer();
        ecritures = run.Ecritures();
    }
    EXPECT_EQ(attente(), Currency()) << "a receipt was left unposted";
    // The lines received by the college (its own and, mirrored, its annexes') make its sheet.
    Currency recuCollege;
    std::set<QString> etablissementsFiches;
    for (const auto& i : items) {
        // Establishments are gathered from every item, whichever its side, while the amount adds
        // up side 1 only. The set is compared further down with the establishments of the entries.
        etablissementsFiches.insert(i.etablissement);
        if (i.cote == 1) recuCollege += i.montant;
    }
    EXPECT_EQ(recuCollege, aPoster) << "the sheets do not carry every receipt posted";
    const QString texte = pages.join(QLatin1Char('\f'));
    EXPECT_TRUE(texte.contains(QStringLiteral("FICHE D'ECRITURES DES TELEPAIEMENTS"))) << texte.toStdString();
    // The total is accepted with a decimal point or a comma, as the text taken from the PDF
    // depends on how the report writes amounts.
    EXPECT_TRUE(texte.contains(aPoster.toString(2)) || texte.contains(aPoster.toString(2).replace(QLatin1Char('.'), QLatin1Char(','))))
        << "the sheet does not print the college's total " << aPoster.toString(2).toStdString();
    // The draft entries: each balanced, in the establishments the sheets name, the college's payment
    // account debited with what the college received.
    ASSERT_FALSE(ecritures.empty());
    // The account is the college's own, so a debit on another account counts in the general total
    // of debits but not in the payment account's.
    const std::int64_t comptePaiement = Entier(h, QStringLiteral("SELECT COMPTE_TP_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                               {{QStringLiteral("E"), kCollegeEnLigne}});
    Currency debitPaiement, debits, credits;
    std::set<QString> etablissementsEcritures;
    for (const std::int64_t id : ecritures) {
        const db::NamedValues v{{QStringLiteral("I"), id}};
        const Currency d = Montant(h, QStringLiteral("SELECT COALESCE(SUM(DEBIT), 0) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :I"), v);
        const Currency c = Montant(h, QStringLiteral("SELECT COALESCE(SUM(CREDIT), 0) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :I"), v);
        // Checked entry by entry, because totals alone could hide two errors that cancel out, such
        // as one entry 5.00 over and another 5.00 under.
        EXPECT_EQ(d, c) << "entry " << id << " does not balance";
        debits += d;
        credits += c;
        debitPaiement += Montant(h, QStringLiteral("SELECT COALESCE(SUM(DEBIT), 0) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :I AND "
                                                   "COMPTE_CG_ID = :G"),
                                 {{QStringLiteral("I"), id}, {QStringLiteral("G"), comptePaiement}});
        etablissementsEcritures.insert(Texte(h, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ECRITURES WHERE ECRITURE_ID = :I"), v));
        // A draft has no number yet: a null or zero number gives "EN:0", while an entry numbered
        // 12 would give "EN:12". COALESCE is needed because CONCAT returns null as soon as one
        // part is null.
        EXPECT_TRUE(Texte(h, QStringLiteral("SELECT CONCAT(ORIGINE, ':', COALESCE(NUMERO_ECRITURE, 0)) FROM ECRITURES WHERE "
                                            "ECRITURE_ID = :I"),
                          v) == QStringLiteral("EN:0"))
            << "entry " << id << " is not a draft of the receipts";
    }
    EXPECT_EQ(debits, credits);
    EXPECT_EQ(debitPaiement, aPoster) << "the payment account is not debited with every receipt";
    // Being sets, they compare without regard to order or repetition: each establishment on the
    // sheets must have an entry, and no entry may belong to another.
    EXPECT_EQ(etablissementsEcritures, etablissementsFiches);
    for (const auto& e : etablissementsFiches) EXPECT_TRUE(ecrits.contains(e)) << e.toStdString();
    // Compared with the balances taken before reception, so this covers the payments, the
    // corrections and the posting together.
    EXPECT_EQ(Soldes(h), soldesAgence) << "the college's receipts move none of the agency's own accounts";

    // Records the figures of the step under the college's number. The amounts are those
    // accumulated by the checks above, not read again from the base.
    Etape e(QStringLiteral("paiements en ligne, ") + kCollegeEnLigne);
    e.Ajouter(QStringLiteral("créances de l'agence dues / offertes"), QString::number(duesAgence) + QStringLiteral(" / 0"));
    e.Ajouter(QStringLiteral("envoi %1 : créances / montant / reste dû").arg(envoye.numero),
              QString::number(envoyees.size()) + QStringLiteral(" / ") + totalEnvoye.toString(2) + QStringLiteral(" / ") +
                  resteEnvoye.toString(2));
    e.Ajouter(QStringLiteral("qor-creances.xsd"), QStringLiteral("valide"));
    e.Ajouter(QStringLiteral("paiements reçus après le n° %1").arg(dernierPaiement),
              QString::number(paiements.size()) + QStringLiteral(" / ") + totalPaye.toString(2));
    e.Ajouter(QStringLiteral("créance soldée ") + duCollege->numero, duCollege->montantReste);
    e.Ajouter(QStringLiteral("créance en partie ") + dAnnexe->numero, Euros("10.00"));
    e.Ajouter(QStringLiteral("encaissements corrigés"), QString::number(corriges) + QStringLiteral(" / ") + corrige.toString(2));
    e.Ajouter(QStringLiteral("fiches : établissements"), QStringList(etablissementsFiches.begin(), etablissementsFiches.end()).join(QLatin1Char(' ')));
    e.Ajouter(QStringLiteral("fiches : lignes / reçu par le collège"), QString::number(items.size()) + QStringLiteral(" / ") + recuCollege.toString(2));
    e.Ajouter(QStringLiteral("écritures en brouillard / débit"), QString::number(ecritures.size()) + QStringLiteral(" / ") + debits.toString(2));
    e.Ajouter(QStringLiteral("pages imprimées"), QString::number(pages.size()));
    e.Ecrire();
    Livres(QStringLiteral("paiements en ligne"));
}

}  // namespace qor::road::annee
