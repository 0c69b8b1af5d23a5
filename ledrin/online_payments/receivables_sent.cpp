/*
 * Selects an establishment's receivables, turns them into XML lines and sends them through a
 * worker while a database transaction stays open. `TransfertXML` drives it all: it takes a
 * transfer number, stores one row per receivable, builds the document from the same list, waits
 * for the worker and commits only on success. The direct-debit answer is cached in `prelevement_`,
 * which is cleared at the start of a transfer and of a document. Failed lookups are logged and
 * rethrown, whereas failures of the exchange or of the commit come back in `ResultatEnvoi`.
 */
#include "ledrin/online_payments/receivables_sent.h"

#include <QXmlStreamWriter>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/program_description.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::online_payments {

namespace {

const QString kTagLog = QStringLiteral("TdmCreancesTP.LogBarvelSynchro");
const QString kTagTransfert = QStringLiteral("dmCreancesTP.TransfertXML");

// A null column becomes an absent value, so that it is not mistaken for a real 0; `Document`
// leaves out the element of an absent number.
std::optional<int> Entier(db::Field& f) {
    if (f.IsNull()) return std::nullopt;
    return f.AsInteger();
}

QString Chaine(db::Field& f) { return f.IsNull() ? QString() : f.AsString(); }

}  // namespace

QString MontantTP(Currency montant) {
    QString t = montant.toString(4);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

TdmCreancesTP::TdmCreancesTP(TdmMain& dm, const SessionContext& contexte, const TSynchroParams& params)
    : dm_(dm), contexte_(contexte), params_(params) {
    // Certificate and key are supplied as functions, so they are read when a request needs them
    // and not here. Functions already set by the caller are kept.
    if (!params_.certificat) params_.certificat = [] { return MainQueries::GetCertificat(); };
    if (!params_.cle) params_.cle = [] { return MainQueries::GetCleCertificat(); };
}

// A receivable qualifies when it is not pending, bears a pupil number, sits on an account open to
// online payment and has a version neither cancelled nor archived. The establishment's own
// receivables are taken together with those of its SACD annexes, provided the pupil belongs to the
// establishment. The order by account, number and id is the order of the document.
std::vector<CreanceTP> TdmCreancesTP::Creances(const QString& etablissement) {
    // Online payments are counted under the receivable's number within its own establishment: one
    // number may exist in two establishments of the base.
    const QString sql = QStringLiteral(
        "SELECT DISTINCT C.CREANCE_ID, C.ETABLISSEMENT_ID, C.NUMERO, C.NUMERO_ELEVE, C.ANNEE_SCOLAIRE AS ANNEE_SCOL, "
        "V.CONSTATATION, V.MONTANT_TOTAL, V.COMPTE_CG_ID, V.VERSION_CREANCE_ID, V.REFERENCE, V.DEBITEUR, "
        "C.MONTANT_REALISE, C.TRIMESTRE_ID, C.EXERCICE, C.ORIGINE, C.DATE_CREANCE, ET.PATRONYME, "
        "CG.NUMERO AS NUMEROCOMPTE, "
        "(SELECT SUM(T.MONTANT) FROM TELEPAIEMENTS T WHERE T.NUMERO_CREANCE = C.NUMERO AND T.ETAB_ID = ET.ETAB_ID) "
        "  AS MONTANT_TP, "
        "CASE WHEN EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = CG.COMPTE_REFERENCE_ID "
        "                  AND F.FONCTION_ID = 'FRSCO') THEN 'Frais Scolaires' "
        "     WHEN COALESCE(C.NATURE, '') <> '' THEN C.NATURE "
        "     WHEN EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = CG.COMPTE_REFERENCE_ID "
        "                  AND F.FONCTION_ID = 'FRVOY') THEN 'Voyage' "
        "     ELSE COALESCE(C.NATURE, '') END AS OBJET, "
        "COALESCE(V.DATE_PAIEMENT, C.DATE_CREANCE) AS LIMITE, V.MONTANT_TOTAL - C.MONTANT_REALISE AS MONTANT_RESTE "
        "FROM CREANCES C JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID "
        "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
        "JOIN COMPTES_CG CG ON CG.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "WHERE C.EN_ATTENTE = 'N' AND ET.COMPTA_GENE = 'O' "
        "AND (C.ETABLISSEMENT_ID = :E OR C.ETABLISSEMENT_ID IN "
        "     (SELECT S.SACD_ID FROM SACD_SANS_PJ S WHERE S.ETABLISSEMENT_ID = :E)) "
        "AND C.ETAB_ELEVE = :E AND C.ORIGINE = '1' AND COALESCE(C.NUMERO_ELEVE, '') <> '' "
        "AND CG.TELEPAIEMENT = 'O' AND V.ANNULEE = 'N' AND V.ARCHIVE = 'N' "
        "AND (C.MONTANT_REALISE < V.MONTANT_TOTAL OR EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L "
        "     WHERE L.CREANCE_ID = C.CREANCE_ID AND L.VERSION_CREANCE_ID IS NULL)) "
        "AND V.MONTANT_TOTAL <> 0 AND V.MONTANT_TOTAL <> C.MONTANT_REALISE "
        "ORDER BY CG.NUMERO, C.NUMERO, C.CREANCE_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("E"), etablissement}});
    std::vector<CreanceTP> out;
    for (; !q->Eof(); q->Next()) {
        CreanceTP c;
        c.creanceId = q->FieldByName("CREANCE_ID").AsLargeInt();
        c.versionId = q->FieldByName("VERSION_CREANCE_ID").AsLargeInt();
        c.compteId = q->FieldByName("COMPTE_CG_ID").AsLargeInt();
        c.etablissementId = Chaine(q->FieldByName("ETABLISSEMENT_ID"));
        c.numero = Chaine(q->FieldByName("NUMERO"));
        c.numeroEleve = Chaine(q->FieldByName("NUMERO_ELEVE"));
        c.anneeScolaire = Chaine(q->FieldByName("ANNEE_SCOL"));
        c.reference = Chaine(q->FieldByName("REFERENCE"));
        c.debiteur = Chaine(q->FieldByName("DEBITEUR"));
        c.patronyme = Chaine(q->FieldByName("PATRONYME"));
        c.numeroCompte = Chaine(q->FieldByName("NUMEROCOMPTE"));
        // The query picks this label by priority: an account with function FRSCO gives "Frais
        // Scolaires" whatever the receivable's nature, then a filled nature wins, then FRVOY gives
        // "Voyage". `fraisScolaires()` compares this very text, so changing it in the query would
        // alter the direct-debit flag and the deduced school year.
        c.objet = Chaine(q->FieldByName("OBJET"));
        c.origine = Chaine(q->FieldByName("ORIGINE"));
        c.constatation = Entier(q->FieldByName("CONSTATATION"));
        c.trimestre = Entier(q->FieldByName("TRIMESTRE_ID"));
        c.exercice = Entier(q->FieldByName("EXERCICE"));
        c.montantTotal = q->FieldByName("MONTANT_TOTAL").AsCurrency();
        c.montantRealise = q->FieldByName("MONTANT_REALISE").AsCurrency();
        c.montantReste = q->FieldByName("MONTANT_RESTE").AsCurrency();
        // SUM over no rows is null, which leaves the optional empty. Both the document and the
        // transfer rows then count it as zero.
        if (!q->FieldByName("MONTANT_TP").IsNull()) c.montantTP = q->FieldByName("MONTANT_TP").AsCurrency();
        c.dateCreance = q->FieldByName("DATE_CREANCE").AsDate();
        c.limite = q->FieldByName("LIMITE").AsDate();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<EtablissementTP> EtablissementsTP(TdmMain& dm, int utilisateurId, UsageTP usage) {
    // Only this condition differs between the two usages. In both, the user must have access to
    // the establishment and its online payment switch must be on.
    const QString condition = usage == UsageTP::Envoi ? QStringLiteral("E.COMPTA_GENE = 'O'")
                                                      : QStringLiteral("COALESCE(E.TYPE_STRUCTURE, 0) <> 3");
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E JOIN ACCEDE A "
                                              "ON A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID WHERE A.UTILISATEUR_ID = :U AND "
                                              "E.TELEPAIEMENT = 'O' AND ") +
                                   condition + QStringLiteral(" ORDER BY E.ETABLISSEMENT_ID"),
                               {{QStringLiteral("U"), utilisateurId}});
    std::vector<EtablissementTP> r;
    for (; !q->Eof(); q->Next())
        r.push_back({q->FieldByName("ETABLISSEMENT_ID").AsString().trimmed(), q->FieldByName("PATRONYME").AsString().trimmed()});
    return r;
}

int TdmCreancesTP::CompterCreances(const QString& etablissement) {
    // Runs the full selection instead of a separate count, so the figure follows the same criteria
    // as the send.
    return static_cast<int>(Creances(etablissement).size());
}

// Looks at the whole base, not at one establishment. The outer joins let an annex qualify through
// the switch of its support establishment, and keep establishments that have no support at all.
bool TdmCreancesTP::ExisteCreancesTPEnAttente() {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                                         "C.ETABLISSEMENT_ID LEFT JOIN SACD_SUPPORTS S ON S.SACD_ID = E.ETABLISSEMENT_ID "
                                         "LEFT JOIN ETABLISSEMENTS SU ON SU.ETABLISSEMENT_ID = S.SUPPORT_ID "
                                         "WHERE C.EN_ATTENTE = 'O' AND (E.TELEPAIEMENT = 'O' OR SU.TELEPAIEMENT = 'O')"));
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("LEDR : Echec à la lecture des créances en attente."),
                QStringLiteral("TdmCreancesTP.ExisteCreancesTPEnAttente"));
        throw;
    }
}

// True when the working date falls before the start of term 1. A missing term or a null start date
// gives false, so `Document` then keeps the year of the exercise as it is.
bool TdmCreancesTP::DateInferieureTrim1() {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT DEBUT FROM TRIMESTRES WHERE TRIMESTRE_ID = 1"));
        return !q->IsEmpty() && !q->Fields(0).IsNull() && q->Fields(0).AsDate() > contexte_.dateTravail;
    } catch (const std::exception&) {
        dm_.Log('W', QStringLiteral("LEDR : Echec à la lecture du trimestre."), QStringLiteral("TdmCreancesTP.DateInferieureTrim1"));
        throw;
    }
}

bool TdmCreancesTP::isPelevement(const QString& etablissement) {
    // The direct-debit switch of the establishment or of an SACD annexe keeping general accounts.
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E WHERE E.PRELEVEMENT = 'O' AND "
                                         "(E.ETABLISSEMENT_ID = :E OR (E.COMPTA_GENE = 'O' AND E.ETABLISSEMENT_ID IN "
                                         "(SELECT S.SACD_ID FROM SACD_SANS_PJ S WHERE S.ETABLISSEMENT_ID = :E)))"),
                          {{QStringLiteral("E"), etablissement}});
    } catch (const std::exception&) {
        dm_.Log('W', QStringLiteral("LEDR : Echec à la lecture du trimestre."), QStringLiteral("TdmCreancesTP.isPelevement"));
        throw;
    }
}

// Holds the answer for one establishment only: asking for another replaces it. It spares a query
// per receivable, but a change of the switch is seen only after a reset, hence the resets in
// `Document` and `TransfertXML`.
bool TdmCreancesTP::Prelevement(const QString& etablissement) {
    if (!prelevement_ || prelevement_->first != etablissement) prelevement_.emplace(etablissement, isPelevement(etablissement));
    return prelevement_->second;
}

// The two cheap conditions come first, so the debtor is looked up only for school fees of an
// establishment that uses direct debit. The pupil is matched by number and establishment together.
// A debtor without a start date is accepted for any receivable date; otherwise the receivable must
// not be dated before the start.
bool TdmCreancesTP::CreanceSoumisePrelev(const QString& etablissement, bool fraisScolaires, std::int64_t creanceId) {
    if (!fraisScolaires || !Prelevement(etablissement)) return false;
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM CREANCES C JOIN ELEVES EL ON EL.NUMERO = C.NUMERO_ELEVE AND "
                                         "EL.ETABLISSEMENT_ID = C.ETAB_ELEVE JOIN DEBITEURS D ON D.DEBITEUR_ID = "
                                         "EL.DEBITEUR_ID WHERE C.CREANCE_ID = :C AND D.OK_POUR_PRELEVER = 'O' AND "
                                         "(D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= C.DATE_CREANCE)"),
                          {{QStringLiteral("C"), creanceId}});
    } catch (const std::exception&) {
        dm_.Log('W', QStringLiteral("LEDR : Echec à la lecture du trimestre."),
                QStringLiteral("TdmCreancesTP.CreanceSoumisePrelev"));
        throw;
    }
}

// A year written on the receivable wins. Otherwise it is deduced for school fees only, from term
// and exercise: exercise 2024 gives 2024 for term 1 and 2023 for any other term, because the
// school year starts in the autumn. When nothing can be deduced the result is 0, and the document
// carries that 0.
int TdmCreancesTP::AnneeScolaireCreance(const CreanceTP& c) {
    if (!c.anneeScolaire.trimmed().isEmpty()) {
        bool ok = false;
        const int annee = c.anneeScolaire.trimmed().toInt(&ok);
        // Raising here stops the whole document; in a transfer this happens before the exchange
        // starts.
        if (!ok)
            throw EQorError(QStringLiteral("L'année scolaire « %1 » de la créance %2 n'est pas un nombre")
                                .arg(c.anneeScolaire, c.numero));
        return annee;
    }
    if (!c.fraisScolaires() || !c.trimestre || !c.exercice) return 0;
    return *c.trimestre == 1 ? *c.exercice : *c.exercice - 1;
}

QStringList TdmCreancesTP::Document(const QString& etablissement, const std::vector<CreanceTP>& creances,
                                    const QDateTime& horodatage) {
    // Starts from a fresh reading of the switch, even when the method is called outside a
    // transfer.
    prelevement_.reset();
    QByteArray texte;
    QXmlStreamWriter w(&texte);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("qor-creances"));
    w.writeAttribute(QStringLiteral("schemaVersion"), QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("parametres"));
    w.writeTextElement(QStringLiteral("uaj"), etablissement);
    // With exercise 2024 and a working date in March, before a term 1 that starts in September,
    // the document announces 2023. Once term 1 has begun it announces 2024.
    w.writeTextElement(QStringLiteral("annee-scolaire"),
                       QString::number(DateInferieureTrim1() ? contexte_.anneeExercice - 1 : contexte_.anneeExercice));
    w.writeTextElement(QStringLiteral("application-source"), QStringLiteral("QOR"));
    w.writeTextElement(QStringLiteral("horodatage"), horodatage.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("donnees"));
    w.writeStartElement(QStringLiteral("creances"));
    for (const CreanceTP& c : creances) {
        w.writeStartElement(QStringLiteral("creance"));
        w.writeTextElement(QStringLiteral("etab"), c.etablissementId);
        w.writeTextElement(QStringLiteral("numero"), c.numero);
        w.writeTextElement(QStringLiteral("elenoet"), c.numeroEleve);
        w.writeTextElement(QStringLiteral("annee-scolaire"), QString::number(AnneeScolaireCreance(c)));
        if (c.constatation) w.writeTextElement(QStringLiteral("n-consta"), QString::number(*c.constatation));
        w.writeTextElement(QStringLiteral("montant"), MontantTP(c.montantTotal));
        // Only what was collected outside online payment is announced: 100 realised, of which 30
        // paid online, gives 70.
        w.writeTextElement(QStringLiteral("enc-qor"), MontantTP(c.montantRealise - c.montantTP.value_or(Currency())));
        // An empty label is sent as a single space, so the element always has content.
        w.writeTextElement(QStringLiteral("objet"), c.objet.isEmpty() ? QStringLiteral(" ") : c.objet);
        if (c.trimestre) w.writeTextElement(QStringLiteral("trim"), QString::number(*c.trimestre));
        w.writeTextElement(QStringLiteral("limite"), c.limite.toString(QStringLiteral("yyyy-MM-dd")));
        w.writeTextElement(QStringLiteral("prelev"),
                           CreanceSoumisePrelev(etablissement, c.fraisScolaires(), c.creanceId) ? QStringLiteral("1")
                                                                                                 : QStringLiteral("0"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    QString s = QString::fromUtf8(texte);
    // The writer ends the document with a line feed. Dropping it avoids an empty last entry in the
    // list, and `TBarvelSynchro::Post` joins the entries again with line feeds, which restores the
    // same text.
    if (s.endsWith(QLatin1Char('\n'))) s.chop(1);
    return s.split(QLatin1Char('\n'));
}

ResultatEnvoi TdmCreancesTP::TransfertXML(const QString& etablissement,
                                          const std::function<void(int, int, const QString&)>& progres,
                                          const std::function<void()>& pendant, const std::function<void()>& avantEnvoi) {
    ResultatEnvoi res;
    // Tested before the transaction opens, so a missing address leaves no trace in the base and
    // uses up no number.
    if (params_.url.trimmed().isEmpty()) {
        res.erreur = QStringLiteral("L'adresse du téléservice de paiement n'est pas paramétrée.");
        return res;
    }
    // Everything written from here on is undone unless `Commit` is reached, including when an
    // exception leaves the method.
    TransactionGuard tg(dm_);
    prelevement_.reset();
    // Works on a copy, so that the transfer is numbered under the chosen establishment without
    // changing the session held by this object.
    SessionContext ctx = contexte_;
    ctx.etablissementId = etablissement;
    TdmReceptions receptions(dm_, ctx);
    // The transfer's number is taken first: a second user sending the same establishment is refused
    // here by the unique key, before anything reaches the service.
    std::int64_t transfertId = -1;
    try {
        transfertId = receptions.InsereTransfert(QStringLiteral("TP"), res.numero, contexte_.dateTravail);
    } catch (const EDBMAJDeadLock& e) {
        dm_.Log('I', QStringLiteral("LEDRIN : erreur à la création d'un transfert : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreances.InsertTransfertCG"));
        throw EDBMAJImpossible(QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert."));
    }
    // The send keeps its time of day with the working date: the history tells two sends of one day apart.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE TRANSFERTS_CG SET DATE_TRANSFERT = :D WHERE TRANSFERT_CG_ID = :T"),
            {{QStringLiteral("D"), QDateTime(contexte_.dateTravail, QTime::currentTime())},
             {QStringLiteral("T"), transfertId}});
    if (progres) progres(1, 1, QStringLiteral("Génération du fichier de transfert"));
    // Read once and used for both the rows and the document, so the two cover the same receivables
    // with the same amounts.
    const std::vector<CreanceTP> creances = Creances(etablissement);
    int position = 0;
    for (const CreanceTP& c : creances) {
        const Currency realiseTP = c.montantTP.value_or(Currency());
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO TRANSFERTS_TP (TRANSFERT_CG_ID, VERSION_CREANCE_ID, REALISE_TOTAL, "
                               "REALISE_TP, PRELEVEMENT) VALUES (:T, :V, :RT, :RTP, :P)"),
                {{QStringLiteral("T"), transfertId},
                 {QStringLiteral("V"), c.versionId},
                 {QStringLiteral("RT"), c.montantRealise},
                 {QStringLiteral("RTP"), realiseTP},
                 {QStringLiteral("P"), CreanceSoumisePrelev(c.etablissementId, c.fraisScolaires(), c.creanceId)
                                           ? QStringLiteral("O")
                                           : QStringLiteral("N")}});
        if (progres) progres(++position, static_cast<int>(creances.size()), QStringLiteral("Génération du fichier de transfert"));
    }
    // Built after the rows are written: a school year that is not a number still raises here and
    // takes the rows away with the transaction.
    const QStringList document = Document(etablissement, creances, QDateTime::currentDateTime());
    res.creances = static_cast<int>(creances.size());
    if (avantEnvoi) avantEnvoi();
    if (progres) progres(0, 0, QStringLiteral("Synchronisation avec le téléservice de paiement"));
    // The worker gets the finished lines and starts at once on its own thread. The transaction
    // stays open for the whole exchange, so the delays in `delais` also bound how long it can
    // last.
    TEnvoiAsynch worker(params_, document, etablissement, delais);
    // Both functions run on the calling thread. Log lines are therefore written through `dm_` here
    // and not from the worker, and `arret` is looked at on each turn of the wait.
    worker.Attendre([this](const QString& l) { dm_.Log('I', currentProgram().longLogPrefix + l, kTagLog); },
                    [&] {
                        if (pendant) pendant();
                        if (arret.load()) worker.Arreter();
                    });
    if (!worker.Resultat()) {
        // One service message gets a wording of its own. Anything else is shown with its HTTP
        // code, where -1 means that no usable answer was obtained.
        res.erreur = worker.MessageErreur().contains(QStringLiteral("TPA_DISABLED"))
                         ? QStringLiteral("Le téléservice n'est pas ouvert pour cet établissement")
                         : QStringLiteral("code http %1 : \r\n").arg(worker.CodeHttp()) + worker.MessageErreur();
        return res;  // the guard rolls the transfer back
    }
    try {
        // Commits only after the service has accepted the receivables. The reverse order would
        // leave a recorded transfer behind whenever the exchange failed.
        tg.Commit();
    } catch (const std::exception& e) {
        // The service holds the receivables; the base does not record the send. Say so plainly.
        dm_.Log('W', currentProgram().longLogPrefix + QString::fromUtf8(e.what()), kTagTransfert);
        res.erreur = QStringLiteral("Le téléservice a accepté les créances (REUSSI) mais l'enregistrement du transfert "
                                    "a échoué : ") + QString::fromUtf8(e.what());
        return res;
    }
    res.succes = true;
    return res;
}

}  // namespace qor::ledrin::online_payments
