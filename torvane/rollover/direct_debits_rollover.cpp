// The direct debits and the online-payment settings carried into the new year. Rows go in parents
// first (schedules and debtors, then mandates and pupils, then debits, then rejects) with the
// foreign-key checks on: a debit whose debtor or schedule stayed behind is not carried, and a link
// to a row that stayed behind is left empty.
#include <QDate>
#include <QHash>
#include <QSet>

#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// The cast settles on one integer type for db::Value, as std::int64_t is not long long on every
// platform.
db::Value Id(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// "125A" -> 125: the debtor number without its check letter; 0 when it is not a number.
std::int64_t ValeurNumeroDebiteur(const QString& numero) {
    // The last character is dropped whatever it is, so the number is expected to end with its
    // letter. An empty number fails the conversion and gives 0.
    const QString n = Droite(numero);
    bool ok = false;
    const std::int64_t v = n.left(n.size() - 1).toLongLong(&ok);
    return ok ? v : 0;
}

// Put into the IN (...) of the copies' source queries, which run on the previous base. The
// establishments are thus chosen by last year's settings, whatever the new base says of them.
const QString kEtabPrelevement = QStringLiteral(
    "SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND PRELEVEMENT = 'O'");

}  // namespace

// Tells whether there is anything to carry, and keeps the answer in PrelevementsExistent as well
// as returning it. One establishment with direct debits switched on and at least one debtor or
// schedule is enough.
bool TdmAssistBasculementLedrin::ExistePrelevements() {
    PrelevementsExistent = db::Exists(
        ConnexionPour(QStringLiteral("qrTravailOLD")),
        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E WHERE E.PRELEVEMENT = 'O' AND E.COMPTA_GENE = 'O' AND ("
                       "EXISTS (SELECT 1 FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID) OR "
                       "EXISTS (SELECT 1 FROM ECHEANCES_PRELEVEMENTS P WHERE P.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID))"));
    return PrelevementsExistent;
}

// The same lookup as CompteCGNouvBase, for callers that want just the account, with -1 for none.
// The number comes first here and the establishment second, the reverse of that method, and both
// are strings.
std::int64_t TdmAssistBasculementLedrin::CompteIdParNumero(const QString& numero, const QString& etablissement) {
    std::int64_t ref = 0, id = 0;
    return CompteCGNouvBase(etablissement, numero, ref, id) ? id : -1;
}

// Runs as a chain in which each copy records the identifiers it carried and the later ones test
// their links against those sets. The steps therefore cannot be reordered freely: debits need the
// debtors, schedules and mandates already recorded, and rejects need the debits. The new chart of
// accounts must exist before the first step, and the receivables must be in the new base before
// the rejects are handled.
void TdmAssistBasculementLedrin::MAJPrelevement() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrPrelevementOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertPrelevement"));
    // The cut-off is 31 October two years before AnneeProgramme: for 2024 it is 31 October 2022.
    // Schedules dated that very day are kept, whereas a mandate must have been signed or used
    // after it.
    const QDate c1(AnneeProgramme - 2, 10, 31);
    // Shared by the copy of the schedules and that of the debits, which must apply the same bound
    // to DATE_REGLEMENT.
    const db::NamedValues depuisC1 = {{QStringLiteral("c1"), c1}};

    // 1. The establishments' settings, each account on its counterpart.
    {
        auto q = db::OpenStatement(
            ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID, PRELEVEMENT, PRELEVEMENT_MIN, DATE_RECEPT_DEB, COMPTE_AVANCE, "
                                     "COMPTE_REMBOURSEMENT, COMPTE_PRLVT, COMPTE_REJET_PRLVT, COMPTE_PAIEMENT FROM "
                                     "ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND PRELEVEMENT = 'O' ORDER BY ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            db::NamedValues v = {{QStringLiteral("e"), q->Fields(0).AsString()},
                                 {QStringLiteral("p"), Droite(q->Fields(1).AsString())},
                                 {QStringLiteral("min"), ValeurChamp(q->Fields(2))},
                                 {QStringLiteral("d"), ValeurChamp(q->Fields(3))}};
            // In this statement c1 to c5 name accounts and have nothing to do with the cut-off
            // date. They follow the source's columns 4 to 8: c1 receives COMPTE_AVANCE and c5
            // receives COMPTE_PAIEMENT.
            const char* noms[] = {"c1", "c2", "c3", "c4", "c5"};
            for (int i = 0; i < 5; ++i) {
                // An account that was not set and one without a counterpart both come to -1 and
                // are written as null. The previous identifier is not written as it stands, since
                // in the new base it does not designate the same account.
                const std::int64_t c = q->Fields(4 + i).IsNull() ? -1 : CompteNouvBaseId(q->Fields(4 + i).AsLargeInt());
                v.push_back({QString::fromLatin1(noms[i]), c < 0 ? db::Value() : Id(c)});
            }
            db::Run(nouvelle,
                    QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = :p, PRELEVEMENT_MIN = :min, DATE_RECEPT_DEB = :d, "
                                   "COMPTE_AVANCE = :c1, COMPTE_REMBOURSEMENT = :c2, COMPTE_PRLVT = :c3, "
                                   "COMPTE_REJET_PRLVT = :c4, COMPTE_PAIEMENT = :c5 WHERE ETABLISSEMENT_ID = :e"),
                    v);
        }
    }

    // 2. The revenue categories: the new base's give way to the previous year's.
    db::Run(nouvelle, QStringLiteral("DELETE FROM CATEGORIES_REVENUS"));
    {
        Copie c;
        c.table = QStringLiteral("CATEGORIES_REVENUS");
        c.colonnes = {QStringLiteral("CATEGORIE_REVENU_ID"), QStringLiteral("CODE"), QStringLiteral("LIBELLE"),
                      QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("DEFAUT")};
        // Categories tied to no establishment are carried too; the establishment filter alone
        // would leave them out, as a null matches no IN list.
        c.source = QStringLiteral("SELECT CATEGORIE_REVENU_ID, CODE, LIBELLE, ETABLISSEMENT_ID, DEFAUT FROM CATEGORIES_REVENUS "
                                  "WHERE ETABLISSEMENT_ID IS NULL OR ETABLISSEMENT_ID IN (%1) ORDER BY CATEGORIE_REVENU_ID")
                       .arg(kEtabPrelevement);
        c.identifiant = QStringLiteral("CATEGORIE_REVENU_ID");
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // 3. The tariffs.
    {
        // Follows the categories because each tariff may name one in CATEGORIE_REVENU_ID.
        Copie c;
        c.table = QStringLiteral("TARIFS_PRELEVEMENTS");
        c.colonnes = {QStringLiteral("QUALITE_ELEVE_ID"),     QStringLiteral("ETABLISSEMENT_ID"),
                      QStringLiteral("MONTANT"),              QStringLiteral("TARIF_PRELEVEMENT_ID"),
                      QStringLiteral("CATEGORIE_REVENU_ID"), QStringLiteral("AUTO")};
        c.source = QStringLiteral("SELECT QUALITE_ELEVE_ID, ETABLISSEMENT_ID, MONTANT, TARIF_PRELEVEMENT_ID, "
                                  "CATEGORIE_REVENU_ID, AUTO FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID IN (%1) "
                                  "ORDER BY TARIF_PRELEVEMENT_ID")
                       .arg(kEtabPrelevement);
        c.identifiant = QStringLiteral("TARIF_PRELEVEMENT_ID");
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // 4. The schedules from the first cut-off date.
    QSet<std::int64_t> echeances;
    {
        Copie c;
        c.table = QStringLiteral("ECHEANCES_PRELEVEMENTS");
        // The names are cut at single blanks, so the blank that ends each piece of the literal is
        // needed: without the one after TRIMESTRE, two names would fuse into one. Their order must
        // also match the columns of the source query.
        c.colonnes = QStringLiteral("ECHEANCE_PRELEVEMENT_ID ETABLISSEMENT_ID DATE_REGLEMENT AVANCE_AJUST TRIMESTRE "
                                    "DATE_LANCEMENT EXERCICE SEPA CREANCIER STOP_ALERTE")
                         .split(QLatin1Char(' '));
        c.source = QStringLiteral("SELECT ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, TRIMESTRE, "
                                  "DATE_LANCEMENT, EXERCICE, SEPA, CREANCIER, STOP_ALERTE FROM ECHEANCES_PRELEVEMENTS "
                                  "WHERE ETABLISSEMENT_ID IN (%1) AND DATE_REGLEMENT >= :c1 ORDER BY ECHEANCE_PRELEVEMENT_ID")
                       .arg(kEtabPrelevement);
        c.valeurs = depuisC1;
        c.identifiant = QStringLiteral("ECHEANCE_PRELEVEMENT_ID");
        // Notes the schedules that were carried; the debits are tested against this set further
        // down.
        c.apres = [&](const Ligne& l, bool) { echeances.insert(l.Entier(QStringLiteral("ECHEANCE_PRELEVEMENT_ID"))); };
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // 5. The debtors still concerned, their advance balance carried forward.
    QSet<std::int64_t> debiteurs;
    // Links read from the previous base, keyed by debtor: its mandate, its last debit and the one
    // before. They wait here because the rows they point to are copied after the debtors, and
    // themselves point back to a debtor.
    QHash<std::int64_t, std::int64_t> mandatDe, dernierDe, avantDernierDe;
    std::int64_t numeroMax = 0;
    {
        Copie c;
        c.table = QStringLiteral("DEBITEURS");
        // Nineteen columns are written while the source returns twenty-two. The paid, used and
        // released amounts are not among them, as they are already summed up in the balance stored
        // in AVANCES_EX_ANT.
        c.colonnes = QStringLiteral("DEBITEUR_ID NUMERO NOM PRENOM ADRESSE_1 ADRESSE_2 CODE_POSTAL VILLE TITULAIRE_COMPTE "
                                    "RIB DOMICILIATION COMMENTAIRE ETABLISSEMENT_ID OK_POUR_PRELEVER DATE_MAJ DATE_ECHEANCIER "
                                    "MONTANT_ECHEANCIER DEBUT_PRELEV AVANCES_EX_ANT")
                         .split(QLatin1Char(' '));
        // The new opening balance is opening plus paid minus used minus released: 100 + 50 - 120 -
        // 10 carries 20. A debtor is kept for any one of four reasons: it may be debited and has a
        // pupil, its balance exceeds 0.009, its mandate was signed or used after the cut-off, or
        // its last debit belongs to a schedule from the cut-off on. The 0.009 threshold lets one
        // cent count but not a smaller remainder, and a negative balance is no reason by itself.
        c.source = QStringLiteral(
                       "SELECT D.DEBITEUR_ID, D.NUMERO, D.NOM, D.PRENOM, D.ADRESSE_1, D.ADRESSE_2, D.CODE_POSTAL, D.VILLE, "
                       "D.TITULAIRE_COMPTE, D.RIB, D.DOMICILIATION, D.COMMENTAIRE, D.ETABLISSEMENT_ID, D.OK_POUR_PRELEVER, "
                       "D.DATE_MAJ, D.DATE_ECHEANCIER, D.MONTANT_ECHEANCIER, D.DEBUT_PRELEV, "
                       "D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE, D.MANDAT_SEPA_ID, D.PRELEVEMENT_DER_ID, "
                       "D.PRELEVEMENT_AVDER_ID FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID IN (%1) AND ("
                       "(D.OK_POUR_PRELEVER = 'O' AND EXISTS (SELECT 1 FROM ELEVES L WHERE L.DEBITEUR_ID = D.DEBITEUR_ID)) "
                       "OR D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE > 0.009 "
                       "OR EXISTS (SELECT 1 FROM MANDATS_SEPA M WHERE M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID AND "
                       "(M.SIGNATURE > :c1a OR M.DATE_UTILISATION > :c1b)) "
                       "OR EXISTS (SELECT 1 FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS H ON "
                       "H.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID WHERE P.PRELEVEMENT_ID = D.PRELEVEMENT_DER_ID "
                       "AND H.DATE_REGLEMENT >= :c1c)) ORDER BY D.DEBITEUR_ID")
                       .arg(kEtabPrelevement);
        // One date under three names, one for each place where the query uses it; a change of
        // bound has to reach all three.
        c.valeurs = {{QStringLiteral("c1a"), c1}, {QStringLiteral("c1b"), c1}, {QStringLiteral("c1c"), c1}};
        c.identifiant = QStringLiteral("DEBITEUR_ID");
        // The three links of the source's last columns are set once their rows are in.
        auto lecture = db::OpenStatement(ancienne, c.source, c.valeurs);
        for (lecture->First(); !lecture->Eof(); lecture->Next()) {
            const std::int64_t d = lecture->Fields(0).AsLargeInt();
            // Positions 19 to 21 are the three columns after the balance. A column added earlier
            // in the source would shift them, and also break the match with the list of names.
            if (!lecture->Fields(19).IsNull()) mandatDe.insert(d, lecture->Fields(19).AsLargeInt());
            if (!lecture->Fields(20).IsNull()) dernierDe.insert(d, lecture->Fields(20).AsLargeInt());
            if (!lecture->Fields(21).IsNull()) avantDernierDe.insert(d, lecture->Fields(21).AsLargeInt());
        }
        c.apres = [&](const Ligne& l, bool) {
            debiteurs.insert(l.Entier(QStringLiteral("DEBITEUR_ID")));
            // Compares numbers without their letter, so "99B" ranks below "125A", which a
            // comparison of text would reverse. A number that cannot be read counts as 0 and
            // changes nothing.
            numeroMax = std::max(numeroMax, ValeurNumeroDebiteur(l.Texte(QStringLiteral("NUMERO"))));
        };
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // 6. The debtor numbers follow on from the highest carried.
    if (numeroMax > 0)
        db::Run(nouvelle, QStringLiteral("INSERT INTO gen_numero_debiteur (ID) VALUES (:id)"),
                {{QStringLiteral("id"), Id(numeroMax)}});
    // Leaves out rows whose debtor was not carried. The queries for mandates and pupils filter on
    // the establishment alone, so they also return rows of debtors that met none of the four
    // conditions; inserting those would break the foreign key.
    const auto debiteurPorte = [&](Ligne& l) { return debiteurs.contains(l.Entier(QStringLiteral("DEBITEUR_ID"))); };

    // The mandates and pupils of the debtors carried.
    QSet<std::int64_t> mandats;
    {
        Copie c;
        c.table = QStringLiteral("MANDATS_SEPA");
        c.colonnes = QStringLiteral("MANDAT_SEPA_ID DEBITEUR_ID DATE_MANDAT_SEPA SIGNATURE DATE_UTILISATION DATE_MAJ ETAT "
                                    "ORIGINE RUM TITULAIRE_COMPTE IBAN BIC")
                         .split(QLatin1Char(' '));
        c.source = QStringLiteral("SELECT M.MANDAT_SEPA_ID, M.DEBITEUR_ID, M.DATE_MANDAT_SEPA, M.SIGNATURE, M.DATE_UTILISATION, "
                                  "M.DATE_MAJ, M.ETAT, M.ORIGINE, M.RUM, M.TITULAIRE_COMPTE, M.IBAN, M.BIC FROM MANDATS_SEPA M "
                                  "JOIN DEBITEURS D ON D.DEBITEUR_ID = M.DEBITEUR_ID WHERE D.ETABLISSEMENT_ID IN (%1) "
                                  "ORDER BY M.MANDAT_SEPA_ID")
                       .arg(kEtabPrelevement);
        c.identifiant = QStringLiteral("MANDAT_SEPA_ID");
        c.avant = debiteurPorte;
        // Serves twice: to set the debtors' mandates just below, and to decide whether a debit
        // keeps its own.
        c.apres = [&](const Ligne& l, bool) { mandats.insert(l.Entier(QStringLiteral("MANDAT_SEPA_ID"))); };
        Copier(ancienne, nouvelle, c, MaxIdCopie);
        // Debtors and mandates refer to each other, so neither could be inserted complete. The
        // debtor went in without its mandate and receives it now, provided both rows were carried;
        // otherwise the column stays as the insert left it.
        for (auto it = mandatDe.cbegin(); it != mandatDe.cend(); ++it)
            if (debiteurs.contains(it.key()) && mandats.contains(it.value()))
                db::Run(nouvelle, QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = :m WHERE DEBITEUR_ID = :d"),
                        {{QStringLiteral("m"), Id(it.value())}, {QStringLiteral("d"), Id(it.key())}});
    }
    {
        Copie c;
        c.table = QStringLiteral("ELEVES");
        c.colonnes = QStringLiteral("ELEVE_ID ETABLISSEMENT_ID QUALITE_ELEVE_ID DEBITEUR_ID NUMERO NOM PRENOM CATEGORIE_REVENU_ID")
                         .split(QLatin1Char(' '));
        // The establishment tested is the debtor's, not the pupil's, so a pupil follows its debtor
        // even if the two differ.
        c.source = QStringLiteral("SELECT L.ELEVE_ID, L.ETABLISSEMENT_ID, L.QUALITE_ELEVE_ID, L.DEBITEUR_ID, L.NUMERO, L.NOM, "
                                  "L.PRENOM, L.CATEGORIE_REVENU_ID FROM ELEVES L JOIN DEBITEURS D ON D.DEBITEUR_ID = "
                                  "L.DEBITEUR_ID WHERE D.ETABLISSEMENT_ID IN (%1) ORDER BY L.ELEVE_ID")
                       .arg(kEtabPrelevement);
        c.identifiant = QStringLiteral("ELEVE_ID");
        c.avant = debiteurPorte;
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }

    // 7. The debits of the schedules carried, for debtors carried. An identifier below 1 is given a
    // new one, negated, so that it cannot meet a carried one.
    QHash<std::int64_t, std::int64_t> prelevements;  // previous id -> new id
    {
        Copie c;
        c.table = QStringLiteral("PRELEVEMENTS");
        c.colonnes = QStringLiteral("PRELEVEMENT_ID DEBITEUR_ID ECHEANCE_PRELEVEMENT_ID M_CALCULE M_PRELEVE M_REMBOURSE "
                                    "TITULAIRE RIB DOMICILIATION TYPE_SEQUENCE REJET MANDAT_SEPA_ID")
                         .split(QLatin1Char(' '));
        // Filters on the schedule's establishment and date, not on the debtor; the debtor is
        // tested row by row before the insert.
        c.source = QStringLiteral("SELECT DISTINCT P.PRELEVEMENT_ID, P.DEBITEUR_ID, P.ECHEANCE_PRELEVEMENT_ID, P.M_CALCULE, "
                                  "P.M_PRELEVE, P.M_REMBOURSE, P.TITULAIRE, P.RIB, P.DOMICILIATION, P.TYPE_SEQUENCE, P.REJET, "
                                  "P.MANDAT_SEPA_ID FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS H ON "
                                  "H.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID WHERE H.ETABLISSEMENT_ID IN (%1) "
                                  "AND H.DATE_REGLEMENT >= :c1 ORDER BY P.PRELEVEMENT_ID")
                       .arg(kEtabPrelevement);
        c.valeurs = depuisC1;
        c.identifiant = QStringLiteral("PRELEVEMENT_ID");
        // Passes the previous identifier from the function run before a row is inserted to the one
        // run after it, because the row itself may hold a new one by then. This holds as long as
        // one row is finished before the next is begun.
        std::int64_t lu = 0;
        c.avant = [&](Ligne& l) {
            // Both parents are required: a debit on a carried schedule is still left out when its
            // debtor stayed behind.
            if (!debiteurs.contains(l.Entier(QStringLiteral("DEBITEUR_ID"))) ||
                !echeances.contains(l.Entier(QStringLiteral("ECHEANCE_PRELEVEMENT_ID"))))
                return false;
            lu = l.Entier(QStringLiteral("PRELEVEMENT_ID"));
            // With a previous identifier of -7 and a drawn value of 5200, the row is stored under
            // -5200 and the table of correspondence gets -7 to -5200. Identifiers from 1 up are
            // kept, so no negated one can equal them.
            if (lu < 1) l[QStringLiteral("PRELEVEMENT_ID")] = Id(-annee_.Main().GetNewId());
            // Unlike the debtor and the schedule, the mandate is optional: the debit is carried
            // without it rather than dropped.
            if (!mandats.contains(l.Entier(QStringLiteral("MANDAT_SEPA_ID")))) l[QStringLiteral("MANDAT_SEPA_ID")] = db::Value();
            return true;
        };
        // Filled for debits whose identifier did not change as well, so the rejects and the
        // debtors' links go through one lookup without asking which case applies.
        c.apres = [&](const Ligne& l, bool) { prelevements.insert(lu, l.Entier(QStringLiteral("PRELEVEMENT_ID"))); };
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // 8. The rejects of the debits carried, on their receivable when it was carried.
    {
        Copie c;
        c.table = QStringLiteral("REJETS_PRELEVEMENTS");
        c.colonnes = {QStringLiteral("REJET_PRELEVEMENT_ID"), QStringLiteral("PRELEVEMENT_ID"),
                      QStringLiteral("AVANT_APRES_DDR"), QStringLiteral("ANNULE_AVANCE_OK"), QStringLiteral("CREANCE_ID")};
        // Reads the rejects of the whole previous base, with no establishment or date. The lookup
        // of the debit below does the filtering, since its table holds nothing but carried debits.
        c.source = QStringLiteral("SELECT REJET_PRELEVEMENT_ID, PRELEVEMENT_ID, AVANT_APRES_DDR, ANNULE_AVANCE_OK, CREANCE_ID "
                                  "FROM REJETS_PRELEVEMENTS ORDER BY REJET_PRELEVEMENT_ID");
        c.identifiant = QStringLiteral("REJET_PRELEVEMENT_ID");
        c.avant = [&](Ligne& l) {
            const auto p = prelevements.constFind(l.Entier(QStringLiteral("PRELEVEMENT_ID")));
            if (p == prelevements.cend()) return false;
            // The link is rewritten even when the value is the same, because the debit may have
            // been given a negated identifier.
            l[QStringLiteral("PRELEVEMENT_ID")] = Id(p.value());
            // Receivables are not copied by this method, so there is no set to consult and the new
            // base is asked directly, once per reject that names one. A receivable not found there
            // empties the link but the reject is still carried.
            if (!l[QStringLiteral("CREANCE_ID")].isNull() &&
                !db::Exists(nouvelle, QStringLiteral("SELECT 1 FROM CREANCES WHERE CREANCE_ID = :c"),
                            {{QStringLiteral("c"), Id(l.Entier(QStringLiteral("CREANCE_ID")))}}))
                l[QStringLiteral("CREANCE_ID")] = db::Value();
            return true;
        };
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // 9-11. The last and previous-to-last debits of each debtor, when carried (the previous-to-last
    // one from 1 January two years before is asked; every carried schedule is later than that).
    for (const auto& [liens, colonne] : {std::pair{&dernierDe, QStringLiteral("PRELEVEMENT_DER_ID")},
                                         std::pair{&avantDernierDe, QStringLiteral("PRELEVEMENT_AVDER_ID")}})
        for (auto it = liens->cbegin(); it != liens->cend(); ++it) {
            // The debit is translated through the correspondence, as it may have been renumbered;
            // the debtor's identifier was carried unchanged and serves as it is.
            const auto p = prelevements.constFind(it.value());
            // Either row missing leaves the column as the debtor's insert left it, since these two
            // links were not among the columns copied.
            if (!debiteurs.contains(it.key()) || p == prelevements.cend()) continue;
            // A column name cannot be bound as a parameter, so it is written into the text; it
            // comes from the two constants of the loop. The identifiers are bound.
            db::Run(nouvelle, QStringLiteral("UPDATE DEBITEURS SET %1 = :p WHERE DEBITEUR_ID = :d").arg(colonne),
                    {{QStringLiteral("p"), Id(p.value())}, {QStringLiteral("d"), Id(it.key())}});
        }
}

// Needs the new chart of accounts, because its first step looks accounts up there and its third
// marks them. Each step reads the previous base and writes by establishment, or by establishment
// and number, never by a previous account identifier.
void TdmAssistBasculementLedrin::MAJTelepaiement() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrTelepaiementOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrTelepaiement"));
    // 1. The online-payment establishments whose account has a counterpart.
    {
        // The join drops an establishment that takes online payments but has no account set for
        // them, so it is not switched on in the new base.
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT E.ETABLISSEMENT_ID, C.NUMERO FROM ETABLISSEMENTS E "
                                                            "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = E.COMPTE_TP_ID WHERE "
                                                            "E.COMPTA_GENE = 'O' AND E.TELEPAIEMENT = 'O' ORDER BY 1"));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString etab = q->Fields(0).AsString();
            const std::int64_t compte = CompteIdParNumero(Droite(q->Fields(1).AsString()), etab);
            // Without a counterpart neither the flag nor the account is written: an establishment
            // is not switched on here with no account to receive the payments.
            if (compte < 0) continue;
            db::Run(nouvelle,
                    QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O', COMPTE_TP_ID = :c WHERE ETABLISSEMENT_ID = :e"),
                    {{QStringLiteral("c"), Id(compte)}, {QStringLiteral("e"), etab}});
        }
    }
    // 2. The trial's establishments.
    {
        Copie c;
        c.table = QStringLiteral("ETABS_EXPERIMENTATEURS");
        c.colonnes = {QStringLiteral("UAI")};
        c.source = QStringLiteral("SELECT UAI FROM ETABS_EXPERIMENTATEURS ORDER BY UAI");
        c.ignorees = {1062};
        // These rows are known by their UAI and have no identifier column to follow, so the copy
        // is given a throwaway counter and MaxIdCopie is left alone.
        std::int64_t sansEffet = 0;
        Copier(ancienne, nouvelle, c, sansEffet);
    }
    // 3. The accounts that take online payments, of such establishments and of their SACDs.
    {
        // An account is taken when its own establishment has online payment, or when at least one
        // support of that establishment does. EXISTS keeps an account from coming out once per
        // support. The marking below goes by number, so an account with no namesake in the new
        // base is passed over without error.
        auto q = db::OpenStatement(
            ancienne,
            QStringLiteral("SELECT C.ETABLISSEMENT_ID, C.NUMERO FROM COMPTES_CG C JOIN ETABLISSEMENTS E ON "
                           "E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID WHERE C.TELEPAIEMENT = 'O' AND ("
                           "(E.COMPTA_GENE = 'O' AND E.TELEPAIEMENT = 'O') OR EXISTS (SELECT 1 FROM SACD_SUPPORTS S JOIN "
                           "ETABLISSEMENTS P ON P.ETABLISSEMENT_ID = S.SUPPORT_ID WHERE S.SACD_ID = C.ETABLISSEMENT_ID AND "
                           "P.COMPTA_GENE = 'O' AND P.TELEPAIEMENT = 'O')) ORDER BY C.COMPTE_CG_ID"));
        for (q->First(); !q->Eof(); q->Next())
            db::Run(nouvelle,
                    QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                    {{QStringLiteral("e"), Droite(q->Fields(0).AsString())}, {QStringLiteral("n"), Droite(q->Fields(1).AsString())}});
    }
    // 4. The last online receipt number of each establishment.
    {
        // Receipts are tied to ETAB_ID while the update goes by ETABLISSEMENT_ID, hence the join.
        // An establishment whose highest receipt is 57 gets 57, and one without receipts yields no
        // row, so its value in the new base is not touched.
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT E.ETABLISSEMENT_ID, MAX(T.NUMERO) FROM ETABLISSEMENTS E "
                                                            "JOIN ENCAISSEMENTS_TP T ON T.ETAB_ID = E.ETAB_ID WHERE "
                                                            "E.COMPTA_GENE = 'O' GROUP BY E.ETABLISSEMENT_ID ORDER BY 1"));
        for (q->First(); !q->Eof(); q->Next())
            db::Run(nouvelle, QStringLiteral("UPDATE ETABLISSEMENTS SET NUM_MAX_TP = :n WHERE ETABLISSEMENT_ID = :e"),
                    {{QStringLiteral("n"), Id(q->Fields(1).AsLargeInt())}, {QStringLiteral("e"), q->Fields(0).AsString()}});
    }
}

}  // namespace qor::torvane::rollover
