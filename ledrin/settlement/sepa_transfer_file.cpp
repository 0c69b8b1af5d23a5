/*
 * Builds the SEPA credit-transfer message of one deposit account and saves it as an XML file.
 * FichierReglement drives the run: SelectPaiementsXML reads the internal, manual and external
 * payments through one UNION query, NombrePaiementsDus counts the same rows without requiring an
 * account holder, and unequal counts refuse the settlement. The day's counter and, for a new
 * settlement, the transfer numbers are stored next, because DocumentXML puts them in the message's
 * identifiers. DocumentXML works in memory and throws on a bad amount or IBAN before anything
 * reaches the disk. Nothing here commits: the stored numbers and the row locks belong to the
 * caller's transaction.
 */
#include "ledrin/settlement/sepa_transfer_file.h"

#include <QDir>
#include <pugixml.hpp>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/sepa_values.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"

namespace qor::ledrin::settlement {

// Fallback of IdentifiantEmetteur, taken when the setting is blank or when its column does not
// exist.
const QString TdmReglementXML::kIdentifiantEmetteur = QStringLiteral("FR25ZZZ0");

using namespace qor::ledrin::payments;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// A NULL column reads as an empty string, so the callers can trim, pad and compare without testing
// for it.
QString texte(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); }

// A reference trimmed, then blank-filled or cut to 30 characters.
QString sur30(const QString& r) { return r.trimmed().leftJustified(30, QLatin1Char(' '), true); }

// The remittance text: each part reduced to the message's characters before it is blank-filled, so
// that a dropped character never moves the "-" a return reader cuts on (after character 30, and for
// an outside payment after character 61).
QString remise(const TLigneVirement& l) {
    // Filtering comes before padding: a 12-character reference that loses 2 characters is padded
    // from 10 back to 30, so the separator stays at index 30. Padding first would leave 28
    // characters and shift it.
    const auto part = [](const QString& t) { return sur30(FiltreCaracteresXML(t)); };
    // An external reference arrives as 61 characters, 30 + "-" + 30, as SelectPaiementsXML joins
    // it. left(30) and mid(31) take the two halves and step over the dash at index 30, which is
    // put back after the filtering.
    const QString references = l.tp == QLatin1Char('E') ? part(l.reference.left(30)) + QLatin1Char('-') + part(l.reference.mid(31))
                                                        : part(l.reference);
    // Unlike the references, the name is padded but not cut: one longer than 30 characters pushes
    // the last "-" further right. With a name of up to 30, the text before the establishment's
    // identifier is 62 characters, or 93 for an external payment.
    return references + QLatin1Char('-') + FiltreCaracteresXML(l.patronyme).leftJustified(30, QLatin1Char(' ')) +
           QLatin1Char('-') + FiltreCaracteresXML(l.etablissementId);
}

// What a transfer pays: its amount rounded once to the cent, the way every amount of the suite is
// (half away from zero); the file's control sum adds these.
Currency montantVire(const TLigneVirement& l) { return l.montant.rounded(2); }

const QString kSuite = QString::fromUtf8("Le fichier de virements n'est pas écrit.");

// A bank refuses an IBAN whose check digits are wrong: the file is not written, naming whose it is.
void controlerCleIBAN(const QString& iban, const QString& qui) {
    // The key is checked on the upper-case form, so an IBAN stored in lower case is not refused
    // for its case alone. The message shows it as stored.
    if (!ControleIBAN(iban.toUpper(), true))
        throw EQorError(L("L'IBAN %1 de « %2 » est incorrect (clé de contrôle) : le fichier de virements n'est pas écrit.")
                            .arg(iban, qui.trimmed()));
}

// Three digits exactly, keeping the last ones: 7 gives "007" and 1234 gives "234". The identifiers
// and the file name both use it, so they show the same number.
QString nnn(int numero) {
    QString n = QString::number(numero);
    if (n.size() > 3) n = n.right(3);
    return n.rightJustified(3, QLatin1Char('0'));
}

// The columns every branch shares: the deposit account's holder, the establishment, the supporting one.
const QString kTete = QStringLiteral(
    "SELECT t.CODIQUE, t.LIBELLE, t.IBAN, p.ETABLISSEMENT_ID, p.PAIEMENT_ID, %1, %2.NUMERO_VIREMENT, e.PATRONYME, "
    "cd.IBAN, %2.BIC, %2.IBAN, %3, %4, %5, %6, %2.MONTANT, '%7', s.ETABLISSEMENT_ID, es.PATRONYME FROM %8 %2 "
    "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %2.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
    "p.ETABLISSEMENT_ID JOIN COMPTES_DEPOTS cd ON cd.COMPTE_DEPOT_ID = e.COMPTE_DEPOT_ID JOIN TENEURS_COMPTES t ON "
    "t.TENEUR_ID = cd.TENEUR_ID LEFT JOIN SACD_SANS_PJ s ON s.SACD_ID = e.ETABLISSEMENT_ID LEFT JOIN "
    "ETABLISSEMENTS es ON es.ETABLISSEMENT_ID = s.ETABLISSEMENT_ID ");
// Keeps the rows whose payment account, aliased c in each branch, carries this function. It opens
// the WHERE clause, which is why the text of condition() can begin with "AND".
const QString kFonction = QStringLiteral(
    "EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = "
    "'PMECR') ");
// A mode paid by Treasury cheque, by cash or abroad on both sides is not a transfer of the file.
const QString kMode = QStringLiteral(
    "JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = %1.MODE_PAIEMENT_ID AND NOT ((mp.CLASSEMENT_SUR_PLACE = 8 AND "
    "mp.CLASSEMENT_EXTERNE = 8) OR (mp.CLASSEMENT_SUR_PLACE = 2 AND mp.CLASSEMENT_EXTERNE = 2) OR "
    "(mp.CLASSEMENT_SUR_PLACE = 99 AND mp.CLASSEMENT_EXTERNE = 99)) ");
// Ties a payment to a single budget operation, the one with the lowest identifier. Joining the
// operations directly would return a payment line once per operation, and the file would pay it as
// many times. The join is an inner one: an internal payment without an operation is not selected.
const QString kOperation = QStringLiteral(
    "JOIN (SELECT PAIEMENT_ID, MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE "
    "PAIEMENT_ID IS NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o "
    "ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID ");

// Two states of a validated row: pending means no settlement yet and not deferred, otherwise the
// row must carry the settlement :r. The :r placeholder exists only in the second form, so the
// values bound by the callers must follow the same choice.
QString condition(const QString& t, bool enAttente) {
    QString c = QStringLiteral("AND e.COMPTE_DEPOT_ID = :cd AND %1.DATE_VALIDATION IS NOT NULL ").arg(t);
    c += enAttente ? QStringLiteral("AND %1.REGLEMENT_ID IS NULL AND %1.DIFFERER = 'N' ").arg(t)
                   : QStringLiteral("AND %1.REGLEMENT_ID = :r ").arg(t);
    return c;
}

// `dus` keeps the rows of a deposit account without a usable holder: the transfers the file owes,
// whether or not it can carry them.
QString selection(bool enAttente, bool dus = false) {
    // The payee is the designated recipient for type 'D' and the beneficiary otherwise. The
    // external branch does not use this expression; it reads the name from its own row.
    const QString nomDest = QStringLiteral("IF(%1.TYPE_DESTINATAIRE_ID = 'D', d.RAISON_SOCIALE, b.RAISON_SOCIALE)");
    // The arguments fill kTete by position, and the three branches must keep the same column order
    // because the rows are read by index. The payment mode is LEFT joined here so that a
    // replenishment line without a mode survives; for the other lines the final condition demands
    // a mode, which drops those excluded by kMode.
    const QString internes =
        kTete.arg(QStringLiteral("l.LIGNE_PAIEMENT_ID"), QStringLiteral("l"), nomDest.arg(QStringLiteral("l")),
                  QStringLiteral("b.RAISON_SOCIALE"), QStringLiteral("l.REFERENCE"), QStringLiteral("''"),
                  QStringLiteral("I"), QStringLiteral("LIGNES_PAIEMENTS")) +
        QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
                       "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                       "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
                       "l.COMPTE_CG_ID ") +
        kOperation + QStringLiteral("LEFT ") + kMode.arg(QStringLiteral("l")) + QStringLiteral("WHERE ") + kFonction +
        condition(QStringLiteral("l"), enAttente) + (enAttente ? QStringLiteral("AND l.REGLEMENT = 'O' ") : QString()) +
        // A replenishment of an advance has no mode of its own; it is paid to the cashier's IBAN.
        QStringLiteral("AND ((COALESCE(o.RECONSTITUTION_AVANCE, 'N') <> 'O' AND l.TYPE_DESTINATAIRE_ID IN ('B', 'D') "
                       "AND mp.MODE_PAIEMENT_ID IS NOT NULL) OR (o.RECONSTITUTION_AVANCE = 'O' AND "
                       "l.TYPE_DESTINATAIRE_ID = 'B' AND COALESCE(l.IBAN, '') <> '')) ");
    // Here the mode is an inner join: a manual payment whose mode is missing or excluded by kMode
    // leaves the selection at once.
    const QString manuels =
        QStringLiteral("UNION ALL ") +
        kTete.arg(QStringLiteral("m.PAIEMENT_ID"), QStringLiteral("m"), nomDest.arg(QStringLiteral("m")),
                  QStringLiteral("b.RAISON_SOCIALE"), QStringLiteral("m.REFERENCE"), QStringLiteral("''"),
                  QStringLiteral("M"), QStringLiteral("PAIEMENTS_MANUELS")) +
        QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT "
                       "JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID JOIN "
                       "COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID ") +
        kMode.arg(QStringLiteral("m")) + QStringLiteral("WHERE ") + kFonction + condition(QStringLiteral("m"), enAttente) +
        QStringLiteral("AND m.TYPE_DESTINATAIRE_ID IN ('B', 'D') ");
    // External payments are not filtered by mode; a non-empty IBAN is what qualifies them.
    // Cancellation is tested only while they are pending, the rows of a settlement being found by
    // its identifier.
    const QString externes =
        QStringLiteral("UNION ALL ") +
        kTete.arg(QStringLiteral("x.PAIEMENT_ID"), QStringLiteral("x"), QStringLiteral("x.DESTINATAIRE"),
                  QStringLiteral("''"), QStringLiteral("x.REFERENCE_1"), QStringLiteral("x.REFERENCE_2"),
                  QStringLiteral("E"), QStringLiteral("PAIEMENTS_EXTERNES")) +
        QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ") + kFonction +
        condition(QStringLiteral("x"), enAttente) + (enAttente ? QStringLiteral("AND x.ANNULE = 'N' ") : QString()) +
        QStringLiteral("AND x.TYPE_DESTINATAIRE_ID <> 'O' AND COALESCE(x.IBAN, '') <> '' ");
    QString tout = internes + manuels + externes;
    // The replacement works on the literal text of kTete, spaces included, in the three branches.
    // If that join is reworded there, nothing is replaced, both selections become identical and
    // the comparison in FichierReglement can no longer detect a missing holder.
    if (dus) return tout.replace(QStringLiteral(" JOIN TENEURS_COMPTES t "), QStringLiteral(" LEFT JOIN TENEURS_COMPTES t "));
    // IBAN of the deposit account, kind, supporting establishment, payee, beneficiary.
    return tout + QStringLiteral("ORDER BY 9, 17, 18, 12, 13, 6");
}

// pugixml takes UTF-8 bytes here and escapes characters such as "&" when it prints, so values are
// passed unescaped.
void ajouter(pugi::xml_node parent, const char* nom, const QString& valeur) {
    parent.append_child(nom).text().set(valeur.toUtf8().constData());
}

pugi::xml_node noeud(pugi::xml_node parent, const char* nom) { return parent.append_child(nom); }

// Collects the printed document in memory. pugixml may deliver it in several blocks, hence the
// append.
struct Ecrivain : pugi::xml_writer {
    QByteArray octets;
    void write(const void* data, size_t size) override {
        octets.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

}  // namespace

TdmReglementXML::TdmReglementXML(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// A negative `reglement` selects the pending payments; zero or more selects the rows already
// attached to that settlement. The order of the result matters, since MajNumerosVirement numbers
// the transfers by it.
std::vector<TLigneVirement> TdmReglementXML::SelectPaiementsXML(int compteDepot, std::int64_t reglement) {
    std::vector<TLigneVirement> lignes;
    try {
        const db::NamedValues v =
            reglement >= 0 ? db::NamedValues{{QStringLiteral("cd"), compteDepot}, {QStringLiteral("r"), static_cast<long long>(reglement)}}
                           : db::NamedValues{{QStringLiteral("cd"), compteDepot}};
        auto q = db::OpenStatement(dm_.MyConnection(), selection(reglement < 0), v);
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneVirement l;
            l.codique = texte(*q, 0);
            l.libelle = texte(*q, 1);
            l.ibanTc = texte(*q, 2).trimmed();
            l.etablissementId = texte(*q, 3);
            l.paiementId = q->Fields(4).AsLargeInt();
            l.id = q->Fields(5).AsLargeInt();
            // 0 stands for a transfer not numbered yet.
            l.numeroVirement = q->Fields(6).IsNull() ? 0 : q->Fields(6).AsInteger();
            l.patronyme = texte(*q, 7);
            l.ibanCd = texte(*q, 8).trimmed();
            l.bicDest = texte(*q, 9).trimmed();
            l.ibanDest = texte(*q, 10).trimmed();
            l.raisonDest = texte(*q, 11);
            l.raisonBenef = texte(*q, 12);
            // The letter is a literal of the query, 'I', 'M' or 'E', so the string has a first
            // character.
            l.tp = texte(*q, 16).at(0);
            // Both halves are padded to 30 even when empty, which fixes the dash at index 30:
            // "F12" is followed by 27 blanks, the dash, then the second reference from index 31.
            // remise() cuts at these positions.
            l.reference = l.tp == QLatin1Char('E') ? sur30(texte(*q, 13)) + QLatin1Char('-') + sur30(texte(*q, 14))
                                                   : sur30(texte(*q, 13));
            if (l.tp == QLatin1Char('E')) l.reference2 = texte(*q, 14).trimmed();
            // What the transfer pays, so that the slips going with the file add what the file does.
            l.montant = q->Fields(15).AsCurrency().rounded(2);
            l.etabIdSup = texte(*q, 17);
            l.patroSup = texte(*q, 18);
            lignes.push_back(std::move(l));
        }
    } catch (const db::DbError& e) {
        // Logged, then rethrown: the rows read so far are dropped and the caller gets no partial
        // list.
        dm_.Log('I', L("LEDRIN : Erreur lors de la sélection des paiements XML : ") + e.text(),
                QStringLiteral("TdmReglementXML.selectPaiementsXML"));
        throw;
    }
    return lignes;
}

// Must take the same arguments as the SelectPaiementsXML call it is compared with. A row whose
// deposit account has no matching holder is counted here and absent there: 5 due against 4
// selected means one transfer cannot be carried.
int TdmReglementXML::NombrePaiementsDus(int compteDepot, std::int64_t reglement) {
    const db::NamedValues v =
        reglement >= 0 ? db::NamedValues{{QStringLiteral("cd"), compteDepot}, {QStringLiteral("r"), static_cast<long long>(reglement)}}
                       : db::NamedValues{{QStringLiteral("cd"), compteDepot}};
    auto q = db::OpenStatement(dm_.MyConnection(), selection(reglement < 0, true), v);
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) ++n;
    return n;
}

// Needs an open transaction: the lock must last until the new counter is committed, otherwise two
// files could read the same maximum and share a number.
int TdmReglementXML::DernierIncJour(const QDate& jour) {
    // The installation's single row is the lock every file of every establishment takes first; the
    // locking read below then sees the counters committed meanwhile.
    db::Run(dm_.MyConnection(), QStringLiteral("SELECT CONSTANTES_ID FROM CONSTANTES FOR UPDATE"));
    // A day without a file gives 0, so the first counter of a day is 1.
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(), QStringLiteral("SELECT COALESCE(MAX(INC_JOUR), 0) FROM REGLEMENTS WHERE DATE_XML = :d FOR UPDATE"),
        {{QStringLiteral("d"), jour}}));
}

// Counter and date are written together because DernierIncJour looks for the maximum among the
// rows of that date.
void TdmReglementXML::MajIncJour(std::int64_t reglement, int compteur, const QDate& jour) {
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE REGLEMENTS SET INC_JOUR = :c, DATE_XML = :d WHERE REGLEMENT_ID = :r"),
            {{QStringLiteral("c"), compteur}, {QStringLiteral("d"), jour}, {QStringLiteral("r"), static_cast<long long>(reglement)}});
}

// Each call takes a new counter, even for a settlement that already has one: if it held 2 and the
// day's highest is 3, it now holds 4.
int TdmReglementXML::ProchainIncJour(std::int64_t reglement, const QDate& jour) {
    const int c = DernierIncJour(jour) + 1;
    MajIncJour(reglement, c, jour);
    return c;
}

// Numbers the transfers from 1 in list order, both in the tables and in the list itself, from
// which DocumentXML then takes them.
void TdmReglementXML::MajNumerosVirement(std::vector<TLigneVirement>& lignes) {
    auto internes = db::NewStatement(dm_.MyConnection(),
                                     QStringLiteral("UPDATE LIGNES_PAIEMENTS SET NUMERO_VIREMENT = :n WHERE LIGNE_PAIEMENT_ID = :id"));
    auto manuels = db::NewStatement(dm_.MyConnection(),
                                    QStringLiteral("UPDATE PAIEMENTS_MANUELS SET NUMERO_VIREMENT = :n WHERE PAIEMENT_ID = :id"));
    auto externes = db::NewStatement(dm_.MyConnection(),
                                     QStringLiteral("UPDATE PAIEMENTS_EXTERNES SET NUMERO_VIREMENT = :n WHERE PAIEMENT_ID = :id"));
    int k = 0;
    for (auto& l : lignes) {
        l.numeroVirement = ++k;
        // The identifier is the line's for an internal payment and the payment's for the other
        // two, matching the key in each statement.
        db::Query& q = l.tp == QLatin1Char('I') ? *internes : l.tp == QLatin1Char('M') ? *manuels : *externes;
        db::Bind(q, {{QStringLiteral("n"), k}, {QStringLiteral("id"), static_cast<long long>(l.id)}});
        q.ExecSQL();
    }
}

QString TdmReglementXML::IdentifiantEmetteur() {
    try {
        const QString lu = db::ScalarString(dm_.MyConnection(),
                                            QStringLiteral("SELECT IDENTIFIANT_EMETTEUR FROM CONSTANTES LIMIT 1")).trimmed();
        return lu.isEmpty() ? kIdentifiantEmetteur : lu;
    } catch (const db::DbError& e) {
        // A base made before the setting existed (a restored older year) has no such column: its
        // files keep the identifier they always had.
        if (e.code() != 1054) throw;
        // Only an unknown column, MySQL error 1054, gets here; other database errors have been
        // rethrown.
        dm_.Log('W', L("LEDRIN : Identifiant émetteur absent des constantes, ") + kIdentifiantEmetteur + L(" est utilisé."),
                QStringLiteral("TdmReglementXML.IdentifiantEmetteur"));
        return kIdentifiantEmetteur;
    }
}

// On 9 February 2024 the fourth file has "24040-004" in its middle: year, day of the year,
// counter. An 8-character issuer, a 3-digit counter and 7 characters of the establishment total
// exactly 35, the limit DocumentXML checks, so there is no room for a longer part.
QString TdmReglementXML::MsgId(const TEnteteVirements& entete, const QString& emetteur) {
    const QDate d = entete.creation.date();
    return emetteur + QStringLiteral("-DFT-SCT-") + d.toString(QStringLiteral("yy")) +
           QString::number(d.dayOfYear()).rightJustified(3, QLatin1Char('0')) + QLatin1Char('-') +
           QString::number(entete.compteur).rightJustified(3, QLatin1Char('0')) + QStringLiteral("-F") +
           entete.etablissementId.left(7);
}

// The day's counter is not part of the name: a settlement generated twice on the same day gets the
// same name. Establishment "0123/A", number 12, on 9 February 2024 gives
// Virements_0123A_012_20240209.xml.
QString TdmReglementXML::NomFichierXML(const TEnteteVirements& entete) {
    QString nom = QStringLiteral("Virements_") + entete.etablissementId + QLatin1Char('_') + nnn(entete.numeroReglement) +
                  QLatin1Char('_') + entete.creation.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xml");
    nom.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    return nom;
}

QByteArray TdmReglementXML::DocumentXML(const std::vector<TLigneVirement>& lignes, const TEnteteVirements& entete,
                                        const QString& emetteur) {
    if (lignes.empty()) throw EQorError(L("Aucun paiement n'est à régler sur ce compte de dépôt."));
    Currency somme;
    // The total is needed first, as the header precedes the transfers. Rounding comes before
    // adding: two amounts of 10.005 count as 10.01 each, 20.02 in all, where rounding their sum
    // would give 20.01 and disagree with the transfers.
    for (const auto& l : lignes) {
        // The message's smallest amount is one cent: nothing is paid of a zero or negative line.
        if (montantVire(l) <= Currency())
            throw EQorError(L("Le virement à « %1 » a un montant de %2 : un virement doit être d'au moins 0.01. Le "
                              "fichier de virements n'est pas écrit.")
                                .arg(l.raisonDest.trimmed(), l.montant.toString(2)));
        somme += montantVire(l);
    }
    const QString n3 = nnn(entete.numeroReglement);
    const QString ordonnateur = entete.etablissementId + QLatin1Char('-') + entete.patronyme;
    // The debtor's details come from the first line, so the list must concern a single deposit
    // account, as the selection ensures.
    const TLigneVirement& premiere = lignes.front();

    pugi::xml_document doc;
    pugi::xml_node racine = doc.append_child("Document");
    racine.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    racine.append_attribute("xmlns") = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";
    // Elements are appended in the order of the calls, and the schema imposes that order: moving a
    // call can make the message invalid.
    pugi::xml_node init = noeud(racine, "CstmrCdtTrfInitn");
    pugi::xml_node grp = noeud(init, "GrpHdr");
    ajouter(grp, "MsgId", ValideMaxText(MsgId(entete, emetteur), 35, QStringLiteral("MsgId")));
    ajouter(grp, "CreDtTm", ValideISODateTime(FormateDateHeureXML(entete.creation), QStringLiteral("CreDtTm")));
    ajouter(grp, "NbOfTxs",
            ValideMaxNumericText(FormateEntierXML(static_cast<long long>(lignes.size()), 15), 15, QStringLiteral("NbOfTxs")));
    ajouter(grp, "CtrlSum", ValideDecimalNumber(FormateDecimalXML(somme), QStringLiteral("CtrlSum")));
    ajouter(noeud(grp, "InitgPty"), "Nm", ValideMaxText(FormateTexteXML(ordonnateur, 70), 70, QStringLiteral("InitgPty>Nm")));

    pugi::xml_node pmt = noeud(init, "PmtInf");
    ajouter(pmt, "PmtInfId",
            ValideMaxText(FormateTexteXML(QStringLiteral("1D") + premiere.codique + QStringLiteral("-QOR18-") +
                                              entete.etablissementId + QLatin1Char('-') + n3,
                                          35),
                          35, QStringLiteral("PmtInfId")));
    ajouter(pmt, "PmtMtd", ValidePaymentMethodCode(QStringLiteral("TRF"), QStringLiteral("PmtMtd")));
    ajouter(noeud(noeud(pmt, "PmtTpInf"), "SvcLvl"), "Cd",
            ValideServiceLevelCode(QStringLiteral("SEPA"), QStringLiteral("PmtTpInf>SvcLvl>Cd")));
    ajouter(pmt, "ReqdExctnDt", ValideISODate(FormateDateXML(entete.dateReglement), QStringLiteral("ReqdExctnDt")));
    ajouter(noeud(pmt, "Dbtr"), "Nm", ValideMaxText(FormateTexteXML(premiere.libelle, 70), 70, QStringLiteral("Dbtr>Nm")));
    // Thrown while the document exists only in memory, so no file is left behind.
    controlerCleIBAN(premiere.ibanTc, premiere.libelle);
    ajouter(noeud(noeud(pmt, "DbtrAcct"), "Id"), "IBAN",
            ChampsTiers(L("Teneur de compte « %1 »").arg(premiere.libelle.trimmed()), kSuite)
                .IBAN(premiere.ibanTc, QStringLiteral("l'IBAN du compte à débiter")));
    ajouter(noeud(noeud(pmt, "DbtrAgt"), "FinInstnId"), "BIC",
            ValideBICIdentifier(QStringLiteral("BDFEFRPPCCT"), QStringLiteral("DbtrAgt>FinInstnId>BIC")));
    ajouter(pmt, "ChrgBr", ValideChargeBearerTypeCode(QStringLiteral("SLEV"), QStringLiteral("ChrgBr")));

    for (const auto& l : lignes) {
        const ChampsTiers beneficiaire(L("Virement à « %1 »").arg(l.raisonDest.trimmed()), kSuite);
        pugi::xml_node tx = noeud(pmt, "CdtTrfTxInf");
        // The payment block's identifier followed by the transfer's four-digit number, for example
        // "-0003". It distinguishes the transfers only if they were numbered beforehand.
        ajouter(noeud(tx, "PmtId"), "EndToEndId",
                ValideMaxText(FormateTexteXML(QStringLiteral("1D") + l.codique + QStringLiteral("-QOR18-") +
                                                  entete.etablissementId + QLatin1Char('-') + n3 + QLatin1Char('-') +
                                                  QString::number(l.numeroVirement).rightJustified(4, QLatin1Char('0')),
                                              35),
                              35, QStringLiteral("EndToEndId")));
        pugi::xml_node montant = noeud(noeud(tx, "Amt"), "InstdAmt");
        montant.append_attribute("Ccy") = "EUR";
        // Same rounding as in the control sum, so the transfers add up to it exactly.
        montant.text().set(ValideCurrencyAndAmount(FormateMontantXML(montantVire(l)), QStringLiteral("InstdAmt")).toUtf8().constData());
        pugi::xml_node ultDbtr = noeud(tx, "UltmtDbtr");
        ajouter(ultDbtr, "Nm", ValideMaxText(FormateTexteXML(ordonnateur, 70), 70, QStringLiteral("UltmtDbtr>Nm")));
        // The establishment is identified by the IBAN of its own deposit account, distinct from
        // the debited account, which is the holder's.
        ajouter(noeud(noeud(noeud(ultDbtr, "Id"), "OrgId"), "Othr"), "Id",
                ValideMaxText(FormateTexteXML(l.ibanCd, 35), 35, QStringLiteral("UltmtDbtr>OrgId>Othr>Id")));
        ajouter(noeud(noeud(tx, "CdtrAgt"), "FinInstnId"), "BIC",
                beneficiaire.BIC(l.bicDest, QStringLiteral("le BIC de la banque du bénéficiaire")));
        ajouter(noeud(tx, "Cdtr"), "Nm", beneficiaire.Texte(l.raisonDest, 70, QStringLiteral("le nom du bénéficiaire")));
        controlerCleIBAN(l.ibanDest, l.raisonDest);
        ajouter(noeud(noeud(tx, "CdtrAcct"), "Id"), "IBAN",
                beneficiaire.IBAN(l.ibanDest, QStringLiteral("l'IBAN du compte à créditer")));
        // The external branch selects an empty beneficiary name, so there is no final creditor to
        // write.
        if (l.tp != QLatin1Char('E'))
            ajouter(noeud(tx, "UltmtCdtr"), "Nm",
                    beneficiaire.Texte(l.raisonBenef, 70, QStringLiteral("le nom du bénéficiaire final")));
        ajouter(noeud(tx, "RmtInf"), "Ustrd",
                ValideMaxText(FormateTexteXML(remise(l), 140), 140, QStringLiteral("RmtInf>Ustrd")));
    }

    Ecrivain w;
    w.octets = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Printing the root node alone keeps the declaration under this code's control; it is already
    // in the buffer, to which the writer appends. The raw format adds no indentation or line
    // breaks.
    racine.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    w.octets.append('\n');
    return w.octets;
}

QString TdmReglementXML::GenereFichierXML(const QString& dossier, const std::vector<TLigneVirement>& lignes,
                                          const TEnteteVirements& entete, const QString& emetteur) {
    // Built completely before the path is used: a refused line throws here and nothing is written.
    const QByteArray octets = DocumentXML(lignes, entete, emetteur);
    const QString chemin = QDir(dossier).filePath(NomFichierXML(entete));
    file::WriteWholeFile(chemin, {octets});
    return chemin;
}

// The rows must already carry `reglement`, since the selection looks for it. `entete` is a copy,
// so the counter set below does not reach the caller.
QString TdmReglementXML::FichierReglement(int compteDepot, std::int64_t reglement, bool nouveau, const QString& dossier,
                                          TEnteteVirements entete) {
    std::vector<TLigneVirement> lignes = SelectPaiementsXML(compteDepot, reglement);
    // A transfer the file cannot carry would be stamped settled with no order to the bank: the
    // supplier would count as paid and never be. The whole settlement is refused instead.
    if (static_cast<std::size_t>(NombrePaiementsDus(compteDepot, reglement)) != lignes.size())
        throw EQorError(L("Vous devez renseigner ou compléter les informations du teneur de compte."));
    // An empty path tells the caller that there was nothing to transfer and that no file exists.
    if (lignes.empty()) return QString();
    // Taken after the checks, so a refused or empty settlement uses no counter. DocumentXML can
    // still throw later, and then the caller's rollback is what gives the counter and the numbers
    // back.
    entete.compteur = ProchainIncJour(reglement, entete.creation.date());
    // A file generated again keeps the stored numbers, and so the same end-to-end identifiers,
    // while its message identifier changes with the new counter.
    if (nouveau) MajNumerosVirement(lignes);
    return GenereFichierXML(dossier, lignes, entete, IdentifiantEmetteur());
}

}  // namespace qor::ledrin::settlement
