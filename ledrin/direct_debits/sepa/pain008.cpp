/*
 * Builds the XML document of one direct-debit sequence in memory and returns its bytes.
 * DocumentXML first checks the lines with ControlerLigne and sums their amounts, then reads
 * signature dates and previous collections with one statement each, and only then appends the
 * header, the payment block and one transaction per line. The statement helpers and the comparison
 * in modifications also serve the single-mandate methods GetDateSignature and
 * GetModificationsMandat. A refused value raises an exception before the tree is serialised, so a
 * caller gets a complete document or none.
 */
#include "ledrin/direct_debits/sepa/pain008.h"

#include <pugixml.hpp>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/sepa_values.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

#include <unordered_map>

namespace qor::ledrin::direct_debits::sepa {

using namespace qor::ledrin::payments;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }

// Appends a new element at each call and never looks for an existing one: asking twice for "Cdtr"
// under the same parent gives two siblings. Elements that take several children are therefore kept
// in a variable. The order of the calls is the order in the document, which the pain.008 schema
// fixes, so they can't be rearranged freely.
pugi::xml_node noeud(pugi::xml_node parent, const char* nom) { return parent.append_child(nom); }
// Adds a leaf element with its text in UTF-8. It checks nothing itself: length, character and
// format checks belong to the expression passed as `v`. pugixml escapes markup characters when the
// document is saved.
void valeur(pugi::xml_node parent, const char* nom, const QString& v) {
    parent.append_child(nom).text().set(v.toUtf8().constData());
}
// The free-text formatter, then the length check of the element.
QString texte(const QString& v, int n, const char* tag) { return ValideMaxText(FormateTexteXML(v, n), n, QString::fromLatin1(tag)); }

// The closing sentence shared by the refusals of debtors and of the establishment, so that both
// end in the same way.
const QString& suiteRefus() {
    static const QString t = QString::fromUtf8("Le prélèvement ne peut être effectué.");
    return t;
}
// The checker whose refusals name this debtor, for example "Débiteur 1234 - NOM Prenom". Trimming
// after the join leaves no stray space when either name is empty.
ChampsTiers debiteur(const run::TLigneDebiteur& l) {
    return ChampsTiers(QString::fromUtf8("Débiteur ") + l.numero + QStringLiteral(" - ") +
                           (l.nom + QLatin1Char(' ') + l.prenom).trimmed(),
                       suiteRefus());
}
// The field names are shared by ControlerLigne and DocumentXML, so a refusal reads the same
// whether it comes from the run's early check or from the building of the document.
const QString kChampIBAN = QString::fromUtf8("l'IBAN du compte à débiter");
const QString kChampBIC = QString::fromUtf8("le BIC de la banque du débiteur");
const QString kChampTitulaire = QString::fromUtf8("le nom du titulaire du compte");
const QString kChampMontant = QString::fromUtf8("le montant à prélever");

// Receives what pugixml serialises. The library may deliver the output in several blocks, so each
// call appends to `octets` and must not replace it.
struct Ecrivain : pugi::xml_writer {
    QByteArray octets;
    void write(const void* data, size_t size) override {
        octets.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

}  // namespace

TdmPrelevementXML::TdmPrelevementXML(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// The day of the year and the counter are padded to three digits to keep the length fixed. On 5
// February 2024 with counter 7 the middle part is "24036-007". The length is 17 + 5 + 1 + 3 + 2 +
// 7 = 35, exactly the limit DocumentXML checks for this element, so no part can grow. The modulo
// holds the counter to three digits: 1000 gives "000".
QString TdmPrelevementXML::MsgId(const QDateTime& creation, int compteur, const QString& remettant) {
    const QDate j = creation.date();
    return QStringLiteral("200475AC-DFT-SDD-") + j.toString(QStringLiteral("yy")) +
           QString::number(j.dayOfYear()).rightJustified(3, QLatin1Char('0')) + QLatin1Char('-') +
           QString::number(compteur % 1000).rightJustified(3, QLatin1Char('0')) + QStringLiteral("-F") + remettant.left(7);
}

QString TdmPrelevementXML::NomFichier(const QString& libelle, const QString& remettant, const QDate& jour, int rang) {
    QString nom = QStringLiteral("Prelev_") + libelle + QLatin1Char('_') + remettant + QLatin1Char('_') +
                  jour.toString(QStringLiteral("yyyyMMdd"));
    if (rang > 1) nom += QLatin1Char('_') + QString::number(rang).rightJustified(3, QLatin1Char('0'));
    nom += QStringLiteral(".xml");
    // The removal runs over the finished name, so it also covers characters that come from the
    // label or the establishment's code.
    nom.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    return nom;
}

namespace {

// The signature dates of these mandates (one statement); a mandate without one is left out.
std::unordered_map<std::int64_t, QDate> signatures(TdmMain& dm, const std::vector<std::int64_t>& mandats) {
    std::unordered_map<std::int64_t, QDate> r;
    db::JsonRows cles;
    for (const auto id : mandats) cles.Add({I(id)});
    if (cles.Empty()) return r;
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT STRAIGHT_JOIN M.MANDAT_SEPA_ID, M.SIGNATURE FROM JSON_TABLE(:ids, '$[*]' "
                                              "COLUMNS (ID BIGINT PATH '$[0]')) J JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = J.ID"),
                               {{QStringLiteral("ids"), cles.Text()}});
    for (q->First(); !q->Eof(); q->Next())
        if (!q->Fields(1).IsNull()) r.try_emplace(q->Fields(0).AsLargeInt(), q->Fields(1).AsDate());
    return r;
}

// What a previous collection recorded: its due date's creditor (when the due date is found) and its
// mandate's bank details (when the mandate is found).
struct Precedent {
    // The two flags tell a missing record from a record with empty values: they come from the
    // joined keys, not from the texts. A default-constructed value means that nothing is known,
    // and modifications then reports no change.
    bool echeance = false;
    QString creancier;
    bool mandat = false;
    QString iban, bic;
};

// The previous collections `ids` (one statement).
std::unordered_map<std::int64_t, Precedent> precedents(TdmMain& dm, const std::vector<std::int64_t>& ids) {
    std::unordered_map<std::int64_t, Precedent> r;
    db::JsonRows cles;
    for (const auto id : ids) cles.Add({I(id)});
    if (cles.Empty()) return r;
    // The outer joins keep a collection whose due date or mandate is gone; only the matching flag
    // stays false. An id without a row in PRELEVEMENTS is absent from the map, and the callers
    // replace it with an empty Precedent.
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT STRAIGHT_JOIN P.PRELEVEMENT_ID, EP.ECHEANCE_PRELEVEMENT_ID, EP.CREANCIER, "
                                              "M.MANDAT_SEPA_ID, M.IBAN, M.BIC FROM JSON_TABLE(:ids, '$[*]' COLUMNS (ID BIGINT "
                                              "PATH '$[0]')) J JOIN PRELEVEMENTS P ON P.PRELEVEMENT_ID = J.ID LEFT JOIN "
                                              "ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                                              "LEFT JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = P.MANDAT_SEPA_ID"),
                               {{QStringLiteral("ids"), cles.Text()}});
    for (q->First(); !q->Eof(); q->Next()) {
        Precedent p;
        p.echeance = !q->Fields(1).IsNull();
        p.creancier = q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString();
        p.mandat = !q->Fields(3).IsNull();
        p.iban = q->Fields(4).IsNull() ? QString() : q->Fields(4).AsString().trimmed();
        p.bic = q->Fields(5).IsNull() ? QString() : q->Fields(5).AsString().trimmed();
        r.try_emplace(q->Fields(0).AsLargeInt(), std::move(p));
    }
    return r;
}

// The changes since a previous collection, from what it recorded.
ModificationsMandat modifications(const Precedent& p, const QString& bic, const QString& iban, const QString& creancier) {
    ModificationsMandat m;
    if (p.echeance) {
        const QString& ancien = p.creancier;
        // A previous run that recorded no creditor tells of no change (an empty original name could
        // not be sent either).
        if (!ancien.trimmed().isEmpty() && FormateTexteXML(ancien, 70) != FormateTexteXML(creancier, 70)) {
            m.creancier = true;
            m.creancierPrecedent = ancien;
        }
    }
    // Both texts start from the current details and are replaced only by a recorded value that
    // differs. An empty or missing record thus compares the current value with itself in
    // ChangementBanque. With only the IBAN changed, the old IBAN is compared alongside the current
    // BIC.
    QString ibanTexte = iban, bicTexte = bic;
    if (p.mandat) {
        if (!p.iban.isEmpty() && p.iban != iban) {
            m.iban = true;
            ibanTexte = p.iban;
        }
        if (!p.bic.isEmpty() && p.bic != bic) {
            m.bic = true;
            bicTexte = p.bic;
        }
    }
    m.ibanPrecedent = ibanTexte;
    m.bicPrecedent = bicTexte;
    m.changementBanque = run::ChangementBanque(ibanTexte, bicTexte, iban, bic);
    return m;
}

}  // namespace

// One id is asked for, so the map holds at most one entry. Both an unknown mandate and a mandate
// without a signature date give the invalid date.
QDate TdmPrelevementXML::GetDateSignature(std::int64_t mandatId) {
    const auto s = signatures(dm_, {mandatId});
    return s.empty() ? QDate() : s.begin()->second;
}

ModificationsMandat TdmPrelevementXML::GetModificationsMandat(std::int64_t precedent, const QString& bic,
                                                              const QString& iban, const QString& creancier) {
    // Without a previous collection there is nothing to compare, and the database isn't read.
    if (precedent <= 0) return {};
    const auto p = precedents(dm_, {precedent});
    return modifications(p.empty() ? Precedent() : p.begin()->second, bic, iban, creancier);
}

// The order of the checks decides which refusal is reported when several fields are wrong, since
// the first one raises the exception. The texts returned by the checks are ignored here;
// DocumentXML calls the same ones again for the values it writes.
void TdmPrelevementXML::ControlerLigne(const run::TLigneDebiteur& l) {
    const ChampsTiers d = debiteur(l);
    if (l.sequence != QLatin1Char('F') && l.sequence != QLatin1Char('R') && l.sequence != QLatin1Char('M'))
        d.Refuser(QString::fromUtf8("la séquence (premier prélèvement ou prélèvement récurrent)"),
                  QString::fromUtf8("ne peut être déterminée : le débiteur n'a pas de mandat en vigueur"));
    d.Montant(l.aPrelever, kChampMontant);
    if (l.rum.trimmed().isEmpty()) d.Refuser(QString::fromUtf8("la référence unique du mandat"), QString::fromUtf8("n'est pas renseignée"));
    d.Texte(l.titulaire, 70, kChampTitulaire);
    d.IBAN(l.iban, kChampIBAN);
    d.BIC(l.bic, kChampBIC);
}

QByteArray TdmPrelevementXML::DocumentXML(const run::TSequence& sequence, const run::TEtabAPrelever& etab,
                                          const QDate& reglement, const QDate& echeance, const QDateTime& creation,
                                          int compteur) {
    const QString libelle = sequence.Libelle();
    // Every line holds before anything of the document is built; the control sum adds the amounts as
    // the lines carry them.
    Currency somme;
    for (const run::TLigneDebiteur* l : sequence.Lignes()) {
        ControlerLigne(*l);
        somme += l->aPrelever.rounded(2);
    }
    // What the lines need of the base, read once for the whole document.
    std::vector<std::int64_t> mandats, anciens;
    for (const run::TLigneDebiteur* l : sequence.Lignes()) {
        mandats.push_back(l->mandatFichierId);
        if (l->dernierPrelevement > 0) anciens.push_back(l->dernierPrelevement);
    }
    const auto dates = signatures(dm_, mandats);
    const auto avant = precedents(dm_, anciens);
    const ChampsTiers creancier(QStringLiteral("Etablissement ") + etab.code, suiteRefus());
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto racine = doc.append_child("Document");
    racine.append_attribute("xmlns") = "urn:iso:std:iso:20022:tech:xsd:pain.008.001.02";
    racine.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    auto init = noeud(racine, "CstmrDrctDbtInitn");

    auto grp = noeud(init, "GrpHdr");
    valeur(grp, "MsgId", ValideMaxText(MsgId(creation, compteur, etab.remettantCode), 35, QStringLiteral("MsgId")));
    valeur(grp, "CreDtTm", ValideISODateTime(FormateDateHeureXML(creation), QStringLiteral("CreDtTm")));
    valeur(grp, "NbOfTxs", ValideMaxNumericText(QString::number(sequence.Nombre()), 15, QStringLiteral("NbOfTxs")));
    valeur(grp, "CtrlSum", ValideDecimalNumber(FormateDecimalXML(somme), QStringLiteral("CtrlSum")));
    valeur(noeud(grp, "InitgPty"), "Nm", texte(etab.remettantCode + QLatin1Char('-') + etab.remettantNom, 70, "InitgPty>Nm"));

    auto pmt = noeud(init, "PmtInf");
    // The transmission slip prints its remittance reference from the same parts: creditor
    // identifier, due date and sequence label. A change here has to be made there too.
    valeur(pmt, "PmtInfId", texte(etab.ics + QLatin1Char('-') + FormateDateXML(echeance) + libelle, 35, "PmtInfId"));
    valeur(pmt, "PmtMtd", QStringLiteral("DD"));
    auto tp = noeud(pmt, "PmtTpInf");
    valeur(noeud(tp, "SvcLvl"), "Cd", ValideServiceLevelCode(QStringLiteral("SEPA"), QStringLiteral("PmtTpInf>SvcLvl>Cd")));
    valeur(noeud(tp, "LclInstrm"), "Cd", QStringLiteral("CORE"));
    // Only the code R gives RCUR; any other code of the sequence is sent as FRST.
    valeur(tp, "SeqTp", sequence.Code() == QLatin1Char('R') ? QStringLiteral("RCUR") : QStringLiteral("FRST"));
    // The requested collection date is the settlement date. The due date appears only in the
    // identifiers and in the remittance text.
    valeur(pmt, "ReqdColltnDt", ValideISODate(FormateDateXML(reglement), QStringLiteral("ReqdColltnDt")));
    valeur(noeud(pmt, "Cdtr"), "Nm", texte(etab.teneurLibelle, 70, "Cdtr>Nm"));
    valeur(noeud(noeud(pmt, "CdtrAcct"), "Id"), "IBAN", creancier.IBAN(etab.teneurIban, QStringLiteral("l'IBAN du teneur de compte")));
    valeur(noeud(noeud(pmt, "CdtrAgt"), "FinInstnId"), "BIC",
           ValideBICIdentifier(QStringLiteral("BDFEFRPPCCT"), QStringLiteral("DbtrAgt>FinInstnId>BIC")));
    // The money goes to the account holder named in Cdtr and CdtrAcct; the establishment appears
    // here as ultimate creditor, identified by the IBAN of its deposit account.
    auto ultime = noeud(pmt, "UltmtCdtr");
    valeur(ultime, "Nm", texte(etab.creancier, 70, "UltmtCdtr>Nm"));
    valeur(noeud(noeud(noeud(ultime, "Id"), "OrgId"), "Othr"), "Id",
           creancier.IBAN(etab.ibanDepot, QString::fromUtf8("l'IBAN du compte de dépôt")));
    valeur(pmt, "ChrgBr", ValideChargeBearerTypeCode(QStringLiteral("SLEV"), QStringLiteral("ChrgBr")));
    auto schema = noeud(noeud(noeud(noeud(pmt, "CdtrSchmeId"), "Id"), "PrvtId"), "Othr");
    valeur(schema, "Id", texte(etab.ics, 35, "CdtrSchmeId>PrvtId>Id"));
    valeur(noeud(schema, "SchmeNm"), "Prtry", QStringLiteral("SEPA"));

    // The same text serves every transaction, so it is built once. With a name cut to 30
    // characters it takes 30 + 41 + 8 = 79, within the 140 allowed for the element.
    const QString ustrd = etab.remettantNom.left(30).toUpper() + QStringLiteral("-RESTAURATION ET HEBERGEMENT-ECHEANCE DU ") +
                          echeance.toString(QStringLiteral("dd/MM/yy"));
    for (const run::TLigneDebiteur* l : sequence.Lignes()) {
        const ChampsTiers d = debiteur(*l);
        auto tx = noeud(pmt, "DrctDbtTxInf");
        valeur(noeud(tx, "PmtId"), "EndToEndId",
               texte(QStringLiteral("1D") + etab.codique + etab.remettantAbrege + l->numero + echeance.toString(QStringLiteral("yyMMdd")),
                     35, "DrctDbtTxInf>PmtId>EndToEndId"));
        auto montant = noeud(tx, "InstdAmt");
        montant.append_attribute("Ccy") = "EUR";
        montant.text().set(d.Montant(l->aPrelever, kChampMontant).toUtf8().constData());
        auto mandat = noeud(noeud(tx, "DrctDbtTx"), "MndtRltdInf");
        valeur(mandat, "MndtId", l->rum);
        // ControlerLigne doesn't look at the signature date, so this is where its absence stops
        // the document. The map lacks unknown mandates as well as undated ones, and both end in
        // the same refusal.
        const auto date = dates.find(l->mandatFichierId);
        const QDate signature = date == dates.end() ? QDate() : date->second;
        if (!signature.isValid())
            throw EQorError(L("Le mandat du débiteur %1 - %2 %3 n'a pas de date de signature : le prélèvement ne peut être "
                              "effectué.").arg(l->numero, l->nom, l->prenom));
        valeur(mandat, "DtOfSgntr", ValideISODate(FormateDateXML(signature), QStringLiteral("DtOfSgntr")));
        ModificationsMandat m;
        if (l->dernierPrelevement > 0) {
            const auto a = avant.find(l->dernierPrelevement);
            m = modifications(a == avant.end() ? Precedent() : a->second, l->bic, l->iban, etab.creancier);
        }
        valeur(mandat, "AmdmntInd", m.Indicateur() ? QStringLiteral("true") : QStringLiteral("false"));
        // Whenever the indicator is true, at least one branch below writes a detail. A new IBAN at
        // the same bank sends the previous IBAN; a change of bank sends SMNDA, the SEPA code for a
        // mandate kept with a new debtor bank, and no previous IBAN. A change of creditor can
        // accompany either.
        if (m.Indicateur()) {
            auto details = noeud(mandat, "AmdmntInfDtls");
            if (m.creancier)
                valeur(noeud(details, "OrgnlCdtrSchmeId"), "Nm",
                       texte(m.creancierPrecedent, 70, "AmdmntInfDtls>OrgnlCdtrSchmeId>Name"));
            if (m.changementBanque)
                valeur(noeud(noeud(noeud(details, "OrgnlDbtrAgt"), "FinInstnId"), "Othr"), "Id",
                       ValideMaxText(QStringLiteral("SMNDA"), 70, QStringLiteral("OrgnlDbtrAgt>FinInstnId>Othr>Id>BIC")));
            else if (m.iban)
                valeur(noeud(noeud(details, "OrgnlDbtrAcct"), "Id"), "IBAN",
                       d.IBAN(m.ibanPrecedent, QString::fromUtf8("l'IBAN du compte débité au prélèvement précédent")));
        }
        valeur(noeud(noeud(tx, "DbtrAgt"), "FinInstnId"), "BIC", d.BIC(l->bic, kChampBIC));
        valeur(noeud(tx, "Dbtr"), "Nm", d.Texte(l->titulaire, 70, kChampTitulaire));
        valeur(noeud(noeud(tx, "DbtrAcct"), "Id"), "IBAN", d.IBAN(l->iban, kChampIBAN));
        valeur(noeud(tx, "RmtInf"), "Ustrd", texte(ustrd, 140, "RmtInf>Ustrd"));
    }
    Ecrivain e;
    doc.save(e, "  ", pugi::format_default, pugi::encoding_utf8);
    return e.octets;
}

}  // namespace qor::ledrin::direct_debits::sepa
