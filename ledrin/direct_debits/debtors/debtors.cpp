/*
 * Reads and writes debtors subject to direct debit, with their pupils and SEPA mandates, over
 * TdmMain's connection. ChargerDetail loads a debtor and can take a footprint of his stored rows;
 * Enregistrer checks that footprint under lock, then writes debtor, pupils and mandate in one
 * transaction. Changing a mandate in force adds a new row and marks the old one, so that the older
 * rows form a history from which RappelerMandat can bring one back. ComposerListe builds the
 * list's statement in parts, which OuvrirListe assembles and runs.
 */
#include "ledrin/direct_debits/debtors/debtors.h"

#include "framework/amount_decimals.h"
#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::debtors {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// std::int64_t is long on some platforms and long long on others; the cast gives db::Value the
// same type on each of them.
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }
db::Value dateOuNul(const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(); }
// Tests for emptiness without trimming, so a text of blanks is bound as it is. This is why the
// mandate methods trim the reference before they pass it here.
db::Value texteOuNul(const QString& t) { return t.isEmpty() ? db::Value() : db::Value(t); }
// NULL and an empty string both come back as an empty string, so a caller of this helper cannot
// tell them apart.
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString();
}
// NULL becomes an invalid QDate, which dateOuNul turns back into a null value when the date is
// written.
QDate date(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QDate() : f.AsDate();
}

// A receivable of the establishment subject to direct debit: current version neither archived nor
// cancelled, on a school-fee account ("FRSCO"), not pending, from a pupil (origin 1).

TMandatSEPA lireMandat(db::Dataset& q) {
    // Reads by column name from the current row, so the query must return the mandate columns
    // under their own names, as SELECT * does. ChargerDetail fills its mandate by hand because its
    // join has to rename some of them.
    TMandatSEPA m;
    m.MANDAT_SEPA_ID = q.FieldByName(QStringLiteral("MANDAT_SEPA_ID")).AsLargeInt();
    m.ETAT = texte(q, "ETAT");
    m.ORIGINE = texte(q, "ORIGINE");
    m.RUM = texte(q, "RUM");
    m.TITULAIRE_COMPTE = texte(q, "TITULAIRE_COMPTE");
    m.IBAN = texte(q, "IBAN");
    m.BIC = texte(q, "BIC");
    m.SIGNATURE = date(q, "SIGNATURE");
    m.DATE_MANDAT_SEPA = date(q, "DATE_MANDAT_SEPA");
    m.DATE_UTILISATION = date(q, "DATE_UTILISATION");
    m.DATE_MAJ = date(q, "DATE_MAJ");
    return m;
}

}  // namespace

// A fragment for a WHERE clause: the statement around it must name the receivables C and their
// versions V, and bind :e to the establishment. It ends with a blank so that a further AND can
// follow directly. The account's function is tested with EXISTS rather than a join, so a
// receivable is not repeated, and counted twice in a sum, when several rows match its account.
const QString& ConditionCreanceSoumise() {
    static const QString condition = QStringLiteral(
    "C.ETABLISSEMENT_ID = :e AND C.EN_ATTENTE = 'N' AND C.ORIGINE = '1' AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
    "AND EXISTS (SELECT 1 FROM COMPTES_CG G JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
    "AND F.FONCTION_ID = 'FRSCO' WHERE G.COMPTE_CG_ID = V.COMPTE_CG_ID) ");
    return condition;
}

QString NumeroDebiteur(std::int64_t valeur) { return NumeroAvecLettreCle(valeur, 5); }

// Joins the parts with no separator. With the identifier "AB12", 5 March 2024 and the number
// "00042K" it gives "AB1220240305SRH00042K", and "++AB1220240305SRH00042K" when migrated. The
// identifier is trimmed but the debtor's number is taken as given, and an invalid date adds
// nothing.
QString ConstruireRUM(const QString& ics, const QDate& jour, const QString& numeroDebiteur, bool migre) {
    return (migre ? QStringLiteral("++") : QString()) + ics.trimmed() + jour.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("SRH") + numeroDebiteur;
}

// Trims first, then pads on the left: " 42 " gives "00042". A number longer than five characters
// is kept whole, and an empty entry gives "00000". The receivables are searched with this form, so
// a number has to pass through here before it is compared or stored.
QString NumeroEleve(const QString& saisi) { return saisi.trimmed().rightJustified(5, QLatin1Char('0')); }

QString MessageMandatEnCours() {
    return QString::fromUtf8("Il existe pour ce débiteur un mandat en cours de validité : suppression impossible");
}

QString MessageDebiteurModifie() {
    return L("La saisie de ce débiteur ne peut être validée. \rLes informations que vous manipulez ont été modifiées "
             "par un autre utilisateur.");
}

QString MessageRUMEnVigueur(const QString& rum) {
    return L("La référence unique de mandat %1 est déjà celle d'un mandat en vigueur : le débiteur n'est pas "
             "enregistré.")
        .arg(rum.trimmed());
}

// The readings from which the footprint of a debtor is made, all bound to the same id. Pupils and
// mandates are ordered by their key so that unchanged rows come back in the same order. All of his
// mandates are read, not just the current one, because a save may add a version or change the
// state of an existing one.
LecturesEnregistrement LecturesDebiteur(std::int64_t debiteurId) {
    const db::NamedValues v{{QStringLiteral("d"), I(debiteurId)}};
    // Every column of the debtor but the schedule's amount and date, which a print of the schedules
    // records on another workstation while this one is open and which the save never writes. The
    // advances are in: a run or a reject moves them and the save writes them back.
    return {{QStringLiteral("SELECT DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, ADRESSE_1, ADRESSE_2, CODE_POSTAL, "
                            "VILLE, TITULAIRE_COMPTE, DOMICILIATION, RIB, COMMENTAIRE, AVANCES_EX_ANT, VERSE, UTILISE, DEGAGE, "
                            "OK_POUR_PRELEVER, DEBUT_PRELEV, MANDAT_SEPA_ID, PRELEVEMENT_DER_ID, PRELEVEMENT_AVDER_ID, "
                            "DATE_MAJ FROM DEBITEURS WHERE DEBITEUR_ID = :d"),
             v},
            {QStringLiteral("SELECT * FROM ELEVES WHERE DEBITEUR_ID = :d ORDER BY ELEVE_ID"), v},
            {QStringLiteral("SELECT * FROM MANDATS_SEPA WHERE DEBITEUR_ID = :d ORDER BY MANDAT_SEPA_ID"), v}};
}

void FicheDebiteur::CopierDe(const TDebiteur& o) {
    SetID(o.ID());
    SetNom(o.NOM());
    SetPrenom(o.PRENOM());
    SetNumero(o.NUMERO());
    SetAvancesExAnt(o.AVANCES_EX_ANT());
    ETABLISSEMENT_ID = o.ETABLISSEMENT_ID;
    ADRESSE_1 = o.ADRESSE_1;
    ADRESSE_2 = o.ADRESSE_2;
    CODE_POSTAL = o.CODE_POSTAL;
    VILLE = o.VILLE;
    TITULAIRE_COMPTE = o.TITULAIRE_COMPTE;
    COMMENTAIRE = o.COMMENTAIRE;
    OK_POUR_PRELEVER = o.OK_POUR_PRELEVER;
    DEBUT_PRELEV = o.DEBUT_PRELEV;
    VERSE = o.VERSE;
    UTILISE = o.UTILISE;
    DEGAGE = o.DEGAGE;
    MONTANT_ECHEANCIER = o.MONTANT_ECHEANCIER;
    DATE_ECHEANCIER = o.DATE_ECHEANCIER;
    MANDAT_SEPA_ID = o.MANDAT_SEPA_ID;
    // Set last, so that the copy ends with the source's state whatever the setters above did to
    // it.
    SetEtat(o.Etat());
}

TdmDebiteurs::TdmDebiteurs(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// ---- reading ----

RequeteListe ComposerListe(const QString& etablissement, int selection, const QString& valeur, int tri) {
    // Nothing runs here: the caller receives columns, joins, condition, order and values, and puts
    // them together. The condition ends with a blank because the caller appends what follows
    // without one.
    RequeteListe r;
    r.valeurs = {{QStringLiteral("e"), etablissement}};
    // LENOM and TOTAV are also the sort keys chosen below, so these aliases must stay in the
    // columns. A missing first name is read as an empty text because CONCAT with a NULL argument
    // gives NULL and would lose the surname too.
    r.colonnes = QStringLiteral(
        "D.DEBITEUR_ID, D.NUMERO, CONCAT(D.NOM, ' ', COALESCE(D.PRENOM, '')) AS LENOM, D.MONTANT_ECHEANCIER, "
        "D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE AS TOTAV, D.OK_POUR_PRELEVER, D.NOM, D.PRENOM, "
        "D.ETABLISSEMENT_ID, E.PATRONYME, D.AVANCES_EX_ANT");
    // The mandate is joined with LEFT JOIN so that a debtor without one stays in the list;
    // selections 8 and 9 without a value rely on it to find debtors lacking a reference or an
    // IBAN.
    r.jointures = QStringLiteral(
        "DEBITEURS D JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = D.ETABLISSEMENT_ID "
        "LEFT JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID");
    QString& sql = r.condition;
    sql = QStringLiteral("D.ETABLISSEMENT_ID = :e ");
    const bool avecValeur = !valeur.isEmpty();
    // Added last and before the selection is known, so that the step after the switch can take it
    // off again if no clause uses it.
    if (avecValeur) r.valeurs.push_back({QStringLiteral("v"), valeur});
    // Selections 5, 6 and 7 add no clause when the value is empty, and so list the whole
    // establishment, as an unknown selection does. In 8 and 9 an empty value has a meaning of its
    // own: debtors whose mandate has no reference or no IBAN, or who have no mandate.
    switch (selection) {
    case 1: sql += QStringLiteral("AND UPPER(D.OK_POUR_PRELEVER) = 'O' "); break;
    // The NULL test is needed because NULL <> 'O' is not true in SQL: without it a debtor whose
    // flag was not filled in would appear in neither selection 1 nor selection 2.
    case 2: sql += QStringLiteral("AND (D.OK_POUR_PRELEVER IS NULL OR UPPER(D.OK_POUR_PRELEVER) <> 'O') "); break;
    case 3: sql += QStringLiteral("AND D.VERSE > 0 "); break;
    // The total is worked out in the statement from its four parts. The threshold lies just under
    // one hundredth: a total of 0.01 is listed, while 0 or 0.005 is not.
    case 4: sql += QStringLiteral("AND D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE > 0.009 "); break;
    case 5: if (avecValeur) sql += QStringLiteral("AND D.TITULAIRE_COMPTE = :v "); break;
    case 6:
        // The value must equal the surname, a blank and the first name, built in the same way as
        // LENOM. EXISTS keeps a debtor on a single line even if two of his pupils bear the same
        // name.
        if (avecValeur)
            sql += QStringLiteral("AND EXISTS (SELECT 1 FROM ELEVES EL WHERE EL.DEBITEUR_ID = D.DEBITEUR_ID AND "
                                  "CONCAT(EL.NOM, ' ', COALESCE(EL.PRENOM, '')) = :v) ");
        break;
    case 7: if (avecValeur) sql += QStringLiteral("AND D.DEBITEUR_ID = :v "); break;
    case 8:
        sql += avecValeur ? QStringLiteral("AND M.RUM = :v ") : QStringLiteral("AND COALESCE(M.RUM, '') = '' ");
        break;
    case 9:
        sql += avecValeur ? QStringLiteral("AND M.IBAN = :v ") : QStringLiteral("AND COALESCE(M.IBAN, '') = '' ");
        break;
    default: break;
    }
    // Takes the value off again when the chosen clause does not use it: selection 1 with the value
    // "X" goes from {e, v} back to {e}, so no value is bound that the statement does not name. The
    // test looks for the text ":v", so another parameter whose name begins with v would also count
    // as a use.
    if (avecValeur && !sql.contains(QLatin1String(":v"))) r.valeurs.pop_back();
    // Sort 2 goes from the lowest advance total to the highest, and the number decides between
    // equal totals. A sort other than 1 or 2 falls back to the name.
    r.ordre = tri == 1 ? QStringLiteral("D.NUMERO") : tri == 2 ? QStringLiteral("TOTAV, D.NUMERO") : QStringLiteral("LENOM");
    return r;
}

// The query is kept in liste_ and returned by reference. The next call replaces it, so a reference
// obtained earlier must not be used after reopening the list.
db::Query& TdmDebiteurs::OuvrirListe(const QString& etablissement, int selection, const QString& valeur, int tri) {
    const RequeteListe r = ComposerListe(etablissement, selection, valeur, tri);
    liste_ = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ") + r.colonnes + QStringLiteral(" FROM ") + r.jointures +
                                   QStringLiteral(" WHERE ") + r.condition + QStringLiteral("ORDER BY ") + r.ordre,
                               r.valeurs);
    return *liste_;
}

// Returns nothing when the debtor does not exist; mandat is then left as the caller gave it,
// though the footprint has already been taken. Both pointers may be null: a caller who will only
// display the debtor needs no footprint, while Enregistrer refuses to save an existing debtor
// without a loaded one.
std::optional<FicheDebiteur> TdmDebiteurs::ChargerDetail(std::int64_t id, TMandatSEPA* mandat,
                                                        EmpreinteEnregistrement* empreinte) {
    // Taken before what the window shows: a change made in between is refused at the save rather
    // than missed.
    if (empreinte) empreinte->Charger(dm_.MyConnection(), LecturesDebiteur(id));
    // D.* already brings a mandate id, an account holder and an update date, so the mandate's
    // columns of the same names are given aliases. Without them a reading by name could not tell
    // the debtor's value from the mandate's.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT D.*, M.MANDAT_SEPA_ID AS M_ID, M.ETAT, M.ORIGINE, M.SIGNATURE, M.RUM, "
                                              "M.DATE_MANDAT_SEPA, M.IBAN, M.BIC, M.DATE_UTILISATION, M.DATE_MAJ AS M_MAJ, "
                                              "M.TITULAIRE_COMPTE AS TITULAIRE_COMPTE_MANDAT FROM DEBITEURS D "
                                              "LEFT JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID "
                                              "WHERE D.DEBITEUR_ID = :d"),
                               {{QStringLiteral("d"), I(id)}});
    if (q->IsEmpty()) return std::nullopt;
    FicheDebiteur d(id, texte(*q, "NUMERO"), q->FieldByName(QStringLiteral("AVANCES_EX_ANT")).AsCurrency(),
                texte(*q, "PRENOM"), texte(*q, "NOM"));
    d.SetEtat(isUnchanged);
    d.ETABLISSEMENT_ID = texte(*q, "ETABLISSEMENT_ID");
    d.ADRESSE_1 = texte(*q, "ADRESSE_1");
    d.ADRESSE_2 = texte(*q, "ADRESSE_2");
    d.CODE_POSTAL = texte(*q, "CODE_POSTAL");
    d.VILLE = texte(*q, "VILLE");
    d.TITULAIRE_COMPTE = texte(*q, "TITULAIRE_COMPTE");
    d.COMMENTAIRE = texte(*q, "COMMENTAIRE");
    // The stored letter becomes a boolean: "O", in either case and with blanks around it, is true,
    // and anything else, NULL included, is false.
    d.OK_POUR_PRELEVER = texte(*q, "OK_POUR_PRELEVER").trimmed().toUpper() == QLatin1String("O");
    d.DEBUT_PRELEV = date(*q, "DEBUT_PRELEV");
    d.VERSE = q->FieldByName(QStringLiteral("VERSE")).AsCurrency();
    d.UTILISE = q->FieldByName(QStringLiteral("UTILISE")).AsCurrency();
    d.DEGAGE = q->FieldByName(QStringLiteral("DEGAGE")).AsCurrency();
    d.MONTANT_ECHEANCIER = q->FieldByName(QStringLiteral("MONTANT_ECHEANCIER")).AsCurrency();
    d.DATE_ECHEANCIER = date(*q, "DATE_ECHEANCIER");
    d.DATE_MAJ = date(*q, "DATE_MAJ");
    // The id is taken from the joined mandate row, not from the debtor's own column, so a link to
    // a row that does not exist reads as 0. Zero means no mandate, and Enregistrer uses it to
    // choose between CreerMandat and MajMandat.
    const auto& m = q->FieldByName(QStringLiteral("M_ID"));
    d.MANDAT_SEPA_ID = m.IsNull() ? 0 : m.AsLargeInt();
    // The caller's object is reset before it is filled, so that loading a debtor without a mandate
    // does not leave the previous debtor's bank details in it.
    if (mandat) {
        *mandat = TMandatSEPA();
        if (d.MANDAT_SEPA_ID != 0) {
            mandat->MANDAT_SEPA_ID = d.MANDAT_SEPA_ID;
            mandat->ETAT = texte(*q, "ETAT");
            mandat->ORIGINE = texte(*q, "ORIGINE");
            mandat->RUM = texte(*q, "RUM");
            mandat->TITULAIRE_COMPTE = texte(*q, "TITULAIRE_COMPTE_MANDAT");
            mandat->IBAN = texte(*q, "IBAN");
            mandat->BIC = texte(*q, "BIC");
            mandat->SIGNATURE = date(*q, "SIGNATURE");
            mandat->DATE_MANDAT_SEPA = date(*q, "DATE_MANDAT_SEPA");
            mandat->DATE_UTILISATION = date(*q, "DATE_UTILISATION");
            mandat->DATE_MAJ = date(*q, "M_MAJ");
        }
    }
    return d;
}

std::int64_t TdmDebiteurs::GetNouveauNumero() {
    return db::ScalarInteger(dm_.MyConnection(), QStringLiteral("SELECT GEN_ID_DEBITEUR()"));
}

// Empties the four containers before it reads, so the same ones can be passed again for another
// debtor or establishment.
void TdmDebiteurs::ChargerReferentiels(std::int64_t debiteurId, const QString& etablissement, TQualites& qualites,
                                       TCategories& categories, TTarifsPrelev& tarifs, TEleves& eleves) {
    qualites.Clear();
    categories.Clear();
    tarifs.Clear();
    eleves.clear();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT QUALITE_ELEVE_ID, LIBELLE_LONG FROM QUALITES_ELEVES ORDER BY 1"));
    for (q->First(); !q->Eof(); q->Next()) qualites.Add({q->Fields(0).AsString(), q->Fields(1).AsString()});
    // The default categories are shared by the establishments, and the IF in the order puts them
    // before the establishment's own; each group is then sorted by code.
    q = db::OpenStatement(dm_.MyConnection(),
                          QStringLiteral("SELECT CATEGORIE_REVENU_ID, CODE, LIBELLE FROM CATEGORIES_REVENUS WHERE DEFAUT = "
                                         "'O' OR ETABLISSEMENT_ID = :e ORDER BY IF(DEFAUT = 'O', 0, 1), CODE"),
                          {{QStringLiteral("e"), etablissement}});
    for (q->First(); !q->Eof(); q->Next())
        categories.Add({q->Fields(0).AsInteger(), q->Fields(1).AsString(), q->Fields(2).AsString()});
    q = db::OpenStatement(dm_.MyConnection(),
                          QStringLiteral("SELECT TARIF_PRELEVEMENT_ID, QUALITE_ELEVE_ID, CATEGORIE_REVENU_ID, MONTANT FROM "
                                         "TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e ORDER BY 1"),
                          {{QStringLiteral("e"), etablissement}});
    for (q->First(); !q->Eof(); q->Next())
        tarifs.Add({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsInteger(), q->Fields(3).AsCurrency()});
    // A negative id stands for a debtor not yet stored: the reference tables are filled and the
    // list of pupils stays empty.
    if (debiteurId < 0) return;
    // Filters on the debtor and the establishment together, exactly as the DELETE in
    // EnregistrerEleves does. The two must stay alike: a pupil deleted by the wider filter but not
    // loaded by the narrower one would disappear at the next save.
    q = db::OpenStatement(dm_.MyConnection(),
                          QStringLiteral("SELECT ELEVE_ID, NOM, PRENOM, NUMERO, QUALITE_ELEVE_ID, CATEGORIE_REVENU_ID FROM "
                                         "ELEVES WHERE DEBITEUR_ID = :d AND ETABLISSEMENT_ID = :e ORDER BY NOM, PRENOM"),
                          {{QStringLiteral("d"), I(debiteurId)}, {QStringLiteral("e"), etablissement}});
    // Name, number and quality are read by column name and NULL gives an empty text; the category
    // is read by position, so its place in the SELECT matters, and NULL gives -1.
    for (q->First(); !q->Eof(); q->Next())
        eleves.push_back({q->Fields(0).AsLargeInt(), texte(*q, "NOM"), texte(*q, "PRENOM"), texte(*q, "NUMERO"),
                          texte(*q, "QUALITE_ELEVE_ID"), q->Fields(5).IsNull() ? -1 : q->Fields(5).AsInteger()});
}

// Lists the versions no longer in force that carry a reference, newest first by id. Rows in state
// 'N' are written without a reference and so stay out of the history. RappelerMandat uses the same
// filter and order and accepts the first of these versions alone.
std::vector<TMandatSEPA> TdmDebiteurs::OuvrirHistoriqueMandats(std::int64_t debiteurId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT * FROM MANDATS_SEPA WHERE DEBITEUR_ID = :d AND ETAT <> 'A' AND "
                                              "COALESCE(RUM, '') <> '' ORDER BY MANDAT_SEPA_ID DESC"),
                               {{QStringLiteral("d"), I(debiteurId)}});
    std::vector<TMandatSEPA> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back(lireMandat(*q));
    return r;
}

QString TdmDebiteurs::OuvrirICS(const QString& etablissement) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT CD.ICS FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = "
                                           "E.COMPTE_DEPOT_ID WHERE E.ETABLISSEMENT_ID = :e"),
                            {{QStringLiteral("e"), etablissement}})
        .trimmed();
}

// True when the mandate the debtor points to is in state 'A' and at least one direct debit was
// made on it. Debits on his earlier versions do not count. The reading takes no lock, so
// RappelerMandat asks the same question again inside its transaction.
bool TdmDebiteurs::IsMandatActifUtilise(std::int64_t debiteurId) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID "
                                     "AND M.ETAT = 'A' JOIN PRELEVEMENTS P ON P.MANDAT_SEPA_ID = M.MANDAT_SEPA_ID WHERE "
                                     "D.DEBITEUR_ID = :d"),
                      {{QStringLiteral("d"), I(debiteurId)}});
}

// Compares the three running sums with those loaded earlier; the advances brought forward are not
// part of the test. The lock lasts until the end of the transaction, so verrouiller is of use when
// the caller has one open.
bool TdmDebiteurs::CumulsModifies(const TDebiteur& charge, bool verrouiller) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT VERSE, UTILISE, DEGAGE FROM DEBITEURS WHERE DEBITEUR_ID = :d") +
                                   (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("d"), I(charge.DEBITEUR_ID())}});
    // A debtor deleted in the meantime counts as modified. The emptiness test must stay first,
    // because the || then stops before a field is read from a missing row.
    return q->IsEmpty() || q->Fields(0).AsCurrency() != charge.VERSE || q->Fields(1).AsCurrency() != charge.UTILISE ||
           q->Fields(2).AsCurrency() != charge.DEGAGE;
}

// Worked out by the server from the stored row, not from what a window holds. With 100 brought
// forward, 50 paid in, 30 used and 20 released, the result is 100 + 50 - 30 - 20 = 100.
Currency TdmDebiteurs::GetTotalAvances(std::int64_t debiteurId) {
    return db::ScalarCurrency(dm_.MyConnection(),
                              QStringLiteral("SELECT AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE FROM DEBITEURS WHERE "
                                             "DEBITEUR_ID = :d"),
                              {{QStringLiteral("d"), I(debiteurId)}});
}

// Adds what is left on each receivable of the debtor's pupils: 300 with 120 collected and 200
// fully collected give 180. Receivables do not carry the pupil's id, so they are matched by
// establishment and number. If the debtor has a start date, receivables dated before it are left
// out and those of the day itself count. The outer COALESCE gives 0 instead of NULL when nothing
// matches.
Currency TdmDebiteurs::ResteARealiserDebiteur(std::int64_t debiteurId, const QString& etablissement) {
    return db::ScalarCurrency(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(SUM(V.MONTANT_TOTAL - C.MONTANT_REALISE), 0) FROM CREANCES C JOIN VERSIONS_CREANCES "
                       "V ON V.CREANCE_ID = C.CREANCE_ID JOIN ELEVES EL ON EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND "
                       "EL.NUMERO = C.NUMERO_ELEVE JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID WHERE D.DEBITEUR_ID "
                       "= :d AND ") +
            ConditionCreanceSoumise() + QStringLiteral("AND (D.DEBUT_PRELEV IS NULL OR C.DATE_CREANCE >= D.DEBUT_PRELEV)"),
        {{QStringLiteral("d"), I(debiteurId)}, {QStringLiteral("e"), etablissement}});
}

// A due date counts as collected as soon as one direct debit refers to it; the answer is true if
// at least one due date of the establishment has none.
bool TdmDebiteurs::ExisteEcheanceNonPrelevee(const QString& etablissement) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS EP WHERE EP.ETABLISSEMENT_ID = :e AND NOT "
                                     "EXISTS (SELECT 1 FROM PRELEVEMENTS P WHERE P.ECHEANCE_PRELEVEMENT_ID = "
                                     "EP.ECHEANCE_PRELEVEMENT_ID)"),
                      {{QStringLiteral("e"), etablissement}});
}

// Looks for a receivable of these pupils dated strictly before jour and not fully collected; one
// partly collected counts. It works from the numbers in the list received, so pupils entered but
// not yet stored are covered as well.
bool TdmDebiteurs::IsCreanceAnterieure(const QString& etablissement, const TEleves& eleves, const QDate& jour) {
    // With no pupils there is nothing to look for, and the list of numbers for the IN condition
    // would be empty.
    if (eleves.empty()) return false;
    QStringList numeros;
    for (const TEleve& e : eleves) numeros << NumeroEleve(e.NUMERO);
    db::NamedValues v{{QStringLiteral("e"), etablissement}, {QStringLiteral("j"), jour}};
    // This call also adds the numbers to v, so it has to run before v is passed to the query
    // below.
    const QString in = db::InCondition(QStringLiteral("C.NUMERO_ELEVE"), QStringLiteral("n"), numeros, v);
    // The error is logged and thrown on, so that a failed reading is not taken for the answer that
    // there is no earlier receivable.
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
                                         "WHERE ") +
                              ConditionCreanceSoumise() + QStringLiteral("AND C.MONTANT_REALISE < V.MONTANT_TOTAL AND C.DATE_CREANCE < :j AND ") +
                              in,
                          v);
    } catch (const db::DbError& e) {
        dm_.Log('W', L("Erreur lors de la lecture des créances. ") + e.text(), QStringLiteral("TdmDebiteurs.IsCreanceAnterieure"));
        throw;
    }
}

// ---- writing ----

void TdmDebiteurs::InsererDebiteur(const TDebiteur& d) {
    // The mandate link is not written here: the mandate row carries the debtor's id, so the debtor
    // is inserted first and CreerMandat sets the link afterwards. The start date is stored when
    // the debtor may be debited and left null otherwise. The update date is the session's working
    // date, not the server's clock.
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, ADRESSE_1, ADRESSE_2, "
                           "CODE_POSTAL, VILLE, TITULAIRE_COMPTE, COMMENTAIRE, OK_POUR_PRELEVER, DEBUT_PRELEV, AVANCES_EX_ANT, "
                           "VERSE, UTILISE, DEGAGE, DATE_MAJ) VALUES (:id, :e, :n, :nom, :prenom, :a1, :a2, :cp, :v, :t, :c, "
                           ":ok, :deb, :ant, :ve, :ut, :dg, :maj)"),
            {{QStringLiteral("id"), I(d.DEBITEUR_ID())},
             {QStringLiteral("e"), d.ETABLISSEMENT_ID},
             {QStringLiteral("n"), d.NUMERO()},
             {QStringLiteral("nom"), d.NOM().trimmed()},
             {QStringLiteral("prenom"), d.PRENOM().trimmed()},
             {QStringLiteral("a1"), d.ADRESSE_1.trimmed()},
             {QStringLiteral("a2"), d.ADRESSE_2.trimmed()},
             {QStringLiteral("cp"), d.CODE_POSTAL},
             {QStringLiteral("v"), d.VILLE.trimmed()},
             {QStringLiteral("t"), d.TITULAIRE_COMPTE.trimmed()},
             {QStringLiteral("c"), d.COMMENTAIRE.trimmed()},
             {QStringLiteral("ok"), d.OK_POUR_PRELEVER ? QStringLiteral("O") : QStringLiteral("N")},
             {QStringLiteral("deb"), d.OK_POUR_PRELEVER ? dateOuNul(d.DEBUT_PRELEV) : db::Value()},
             {QStringLiteral("ant"), d.AVANCES_EX_ANT()},
             {QStringLiteral("ve"), d.VERSE},
             {QStringLiteral("ut"), d.UTILISE},
             {QStringLiteral("dg"), d.DEGAGE},
             {QStringLiteral("maj"), ctx_.dateTravail}});
}

// Writes back the advances and the three running sums as the caller holds them, so Enregistrer
// must first have verified under lock that the stored row has not moved; otherwise a payment
// recorded meanwhile would be overwritten. Number and establishment are not in the statement and
// stay as they were at creation, and the mandate link is left to the mandate methods.
void TdmDebiteurs::ModifierDebiteur(const TDebiteur& d) {
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE DEBITEURS SET NOM = :nom, PRENOM = :prenom, ADRESSE_1 = :a1, ADRESSE_2 = :a2, "
                           "CODE_POSTAL = :cp, VILLE = :v, TITULAIRE_COMPTE = :t, COMMENTAIRE = :c, OK_POUR_PRELEVER = :ok, "
                           "DEBUT_PRELEV = :deb, AVANCES_EX_ANT = :ant, VERSE = :ve, UTILISE = :ut, DEGAGE = :dg, "
                           "DATE_MAJ = :maj WHERE DEBITEUR_ID = :id"),
            {{QStringLiteral("id"), I(d.DEBITEUR_ID())},
             {QStringLiteral("nom"), d.NOM().trimmed()},
             {QStringLiteral("prenom"), d.PRENOM().trimmed()},
             {QStringLiteral("a1"), d.ADRESSE_1.trimmed()},
             {QStringLiteral("a2"), d.ADRESSE_2.trimmed()},
             {QStringLiteral("cp"), d.CODE_POSTAL},
             {QStringLiteral("v"), d.VILLE.trimmed()},
             {QStringLiteral("t"), d.TITULAIRE_COMPTE.trimmed()},
             {QStringLiteral("c"), d.COMMENTAIRE.trimmed()},
             {QStringLiteral("ok"), d.OK_POUR_PRELEVER ? QStringLiteral("O") : QStringLiteral("N")},
             {QStringLiteral("deb"), dateOuNul(d.DEBUT_PRELEV)},
             {QStringLiteral("ant"), d.AVANCES_EX_ANT()},
             {QStringLiteral("ve"), d.VERSE},
             {QStringLiteral("ut"), d.UTILISE},
             {QStringLiteral("dg"), d.DEGAGE},
             {QStringLiteral("maj"), ctx_.dateTravail}});
}

// Brings the stored pupils in line with the list in three passes: delete, update, insert. An id of
// -1 marks a pupil not yet stored. If 10, 11 and 12 are stored and the list holds 10, 12 and a new
// one, 11 is deleted, 10 and 12 are updated and the new one is inserted. A refusal in the last
// pass comes after the first two have written, so the caller must hold a transaction, as
// Enregistrer does.
void TdmDebiteurs::EnregistrerEleves(std::int64_t debiteurId, const QString& etablissement, const TEleves& eleves,
                                     const Question& question) {
    std::vector<std::int64_t> stockes;
    for (const TEleve& e : eleves)
        if (e.ELEVE_ID != -1) stockes.push_back(e.ELEVE_ID);
    {
        db::NamedValues v{{QStringLiteral("d"), I(debiteurId)}, {QStringLiteral("e"), etablissement}};
        // Deleting comes before inserting so that the number of a pupil removed in this save is
        // free again for a new one.
        QString sql = QStringLiteral("DELETE FROM ELEVES WHERE DEBITEUR_ID = :d AND ETABLISSEMENT_ID = :e");
        // When no stored pupil is left in the list the exclusion is omitted and all the debtor's
        // pupils in this establishment are deleted, which is the intended result of an emptied
        // list.
        if (!stockes.empty())
            sql += QStringLiteral(" AND NOT ") + db::InCondition(QStringLiteral("ELEVE_ID"), QStringLiteral("s"), stockes, v);
        db::Run(dm_.MyConnection(), sql, v);
    }
    for (const TEleve& e : eleves) {
        if (e.ELEVE_ID == -1) continue;
        // Of a stored pupil the quality and the category alone are rewritten. Name and number keep
        // their stored values, since receivables are matched by the number.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE ELEVES SET QUALITE_ELEVE_ID = :q, CATEGORIE_REVENU_ID = :c WHERE ELEVE_ID = :id"),
                {{QStringLiteral("q"), texteOuNul(e.QUALITE_ELEVE_ID)},
                 {QStringLiteral("c"), e.CATEGORIE_REVENU_ID},
                 {QStringLiteral("id"), I(e.ELEVE_ID)}});
    }
    for (const TEleve& e : eleves) {
        if (e.ELEVE_ID != -1) continue;
        const QString numero = NumeroEleve(e.NUMERO);
        const QString dejaPris = L("Il existe déjà un élève avec le numéro ") + numero;
        // A locking read: a pupil numbered alike by another workstation meanwhile waits for this save or
        // is seen by it; the unique key refuses the rest.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ELEVES WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n FOR UPDATE"),
                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}}))
            throw EQorError(dejaPris);
        // Takes the oldest receivable already bearing this number, in its version that is not
        // archived, to see to whom the number belongs there. No receivable means there is nothing
        // to compare and the pupil is inserted.
        auto r = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT V.REFERENCE FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = "
                                                  "C.CREANCE_ID AND V.ARCHIVE = 'N' WHERE C.ETABLISSEMENT_ID = :e AND "
                                                  "C.NUMERO_ELEVE = :n ORDER BY C.CREANCE_ID LIMIT 1"),
                                   {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}});
        if (!r->IsEmpty()) {
            const QString reference = r->Fields(0).IsNull() ? QString() : r->Fields(0).AsString();
            const QString nom = e.NOM.trimmed() + QLatin1Char(' ') + e.PRENOM.trimmed();
            // Compares the reference with the surname, a blank and the first name, ignoring case:
            // "DUPONT Marie" agrees with "Dupont marie", but "DUPONT Paul" leads to the question.
            // A null reference is compared as an empty text and so leads to it as well.
            if (reference.trimmed().compare(nom, Qt::CaseInsensitive) != 0) {
                const QString texteQuestion = L("Le numéro d'élève ") + numero + L(" correspond à ") + reference +
                                              L(" dans les créances. Souhaitez-vous continuer ?");
                // A caller who gives no question function is treated as having answered no: the
                // pupil is refused and the exception ends the save.
                if (!question || !question(texteQuestion)) throw EQorError(L("Veuillez supprimer l'élève ") + numero);
            }
        }
        // The unique key may still refuse the number after the check above; the user then reads
        // the same message as if the check had found it.
        try {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, DEBITEUR_ID, NUMERO, "
                                   "NOM, PRENOM, CATEGORIE_REVENU_ID) VALUES (:id, :e, :q, :d, :n, :nom, :p, :c)"),
                    {{QStringLiteral("id"), I(dm_.GetNewId())},
                     {QStringLiteral("e"), etablissement},
                     {QStringLiteral("q"), texteOuNul(e.QUALITE_ELEVE_ID)},
                     {QStringLiteral("d"), I(debiteurId)},
                     {QStringLiteral("n"), numero},
                     {QStringLiteral("nom"), e.NOM.trimmed()},
                     {QStringLiteral("p"), e.PRENOM.trimmed()},
                     {QStringLiteral("c"), e.CATEGORIE_REVENU_ID}});
        } catch (const db::DbDuplicateKey&) {
            throw EQorError(dejaPris);
        }
    }
}

// Writes a debtor's first mandate row and points the debtor to it. It is also used for an existing
// debtor who had none when he was loaded.
void TdmDebiteurs::CreerMandat(std::int64_t debiteurId, EtatChoisi etat, const QDate& signature, const QDate& migration,
                               const QDate& utilisation, const QString& titulaire, const QString& iban,
                               const QString& bic, const QString& rum) {
    // With holder, IBAN and BIC all blank there is nothing to keep: no row is written and the
    // debtor's link is cleared. One of the three is enough for a row to be created.
    if (titulaire.trimmed().isEmpty() && iban.trimmed().isEmpty() && bic.trimmed().isEmpty()) {
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL WHERE DEBITEUR_ID = :d"),
                {{QStringLiteral("d"), I(debiteurId)}});
        return;
    }
    const std::int64_t id = dm_.GetNewId();
    // Signed and migrated mandates are stored in state 'A'. Without a mandate the row is stored in
    // state 'N' and serves to keep the bank details: origin, signature, reference, date of use and
    // update date are all null.
    const bool actif = etat != EtatChoisi::SansMandat;
    // SIGNATURE holds the signature date of a signed mandate and the migration date of a migrated
    // one, so ORIGINE is needed to know which it is.
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, ETAT, ORIGINE, SIGNATURE, "
                           "RUM, TITULAIRE_COMPTE, IBAN, BIC, DATE_UTILISATION, DATE_MAJ) VALUES (:id, :d, :jour, :etat, :o, "
                           ":s, :rum, :t, :iban, :bic, :u, :maj)"),
            {{QStringLiteral("id"), I(id)},
             {QStringLiteral("d"), I(debiteurId)},
             {QStringLiteral("jour"), ctx_.dateTravail},
             {QStringLiteral("etat"), actif ? QStringLiteral("A") : QStringLiteral("N")},
             {QStringLiteral("o"), etat == EtatChoisi::Signe ? db::Value(QStringLiteral("S"))
                                   : etat == EtatChoisi::Migre ? db::Value(QStringLiteral("M"))
                                                               : db::Value()},
             {QStringLiteral("s"), !actif ? db::Value() : dateOuNul(etat == EtatChoisi::Signe ? signature : migration)},
             {QStringLiteral("rum"), actif ? texteOuNul(rum.trimmed()) : db::Value()},
             {QStringLiteral("t"), titulaire.trimmed()},
             {QStringLiteral("iban"), NormaliserIdentifiantBancaire(iban)},
             {QStringLiteral("bic"), bic.trimmed().toUpper()},
             {QStringLiteral("u"), actif ? dateOuNul(utilisation) : db::Value()},
             {QStringLiteral("maj"), actif ? db::Value(ctx_.dateTravail) : db::Value()}});
    // The row is inserted before the debtor is pointed to it, so the link refers to a mandate that
    // exists.
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = :m WHERE DEBITEUR_ID = :d"),
            {{QStringLiteral("m"), I(id)}, {QStringLiteral("d"), I(debiteurId)}});
}

// Compares the current row's origin with the chosen state and takes one of four paths: in force to
// none revokes, none to in force activates, the same kind in force writes a new version if
// something changed, and none to none updates the bank details in place. charge is the debtor as
// loaded, not as entered.
void TdmDebiteurs::MajMandat(const TMandatSEPA& courant, const TDebiteur& charge, EtatChoisi etat, const QString& rum,
                             const QString& titulaire, const QString& iban, const QString& bic, const QDate& utilisation,
                             const QDate& signature, const QDate& migration) {
    const QString origine = courant.ORIGINE.trimmed();
    // Whether a mandate is in force is judged by its origin, not by ETAT: revocation gives the
    // debtor a row with a null origin, and CreerMandat leaves it null when there is no mandate.
    const bool actif = origine == QLatin1String("S") || origine == QLatin1String("M");
    // Brought to the form in which CreerMandat stores them, so that the comparison further down
    // does not take another way of typing the same IBAN for a change.
    const QString t = titulaire.trimmed(), ib = NormaliserIdentifiantBancaire(iban), bc = bic.trimmed().toUpper();
    const db::Value jour(ctx_.dateTravail);
    // Closes the current row under the given state and leaves its reference and bank details
    // untouched, which is what keeps it readable in the history. Beware of the letter 'M': in ETAT
    // it marks a version superseded by a modification, in ORIGINE a migrated mandate.
    const auto etatCourant = [&](const char* e) {
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = :e, DATE_MAJ = :j WHERE MANDAT_SEPA_ID = :m"),
                {{QStringLiteral("e"), QString::fromLatin1(e)}, {QStringLiteral("j"), jour}, {QStringLiteral("m"), I(courant.MANDAT_SEPA_ID)}});
    };
    // Inserts a row with the entered bank details and points the debtor to it. The date of use is
    // left null, since that date is written when a mandate is created or activated, not with a
    // later version.
    const auto nouveau = [&](const QString& e, const db::Value& o, const db::Value& s, const db::Value& r,
                             const db::Value& maj) {
        const std::int64_t id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, ETAT, ORIGINE, "
                               "SIGNATURE, RUM, TITULAIRE_COMPTE, IBAN, BIC, DATE_UTILISATION, DATE_MAJ) VALUES (:id, :d, :j, "
                               ":e, :o, :s, :r, :t, :i, :b, NULL, :maj)"),
                {{QStringLiteral("id"), I(id)}, {QStringLiteral("d"), I(charge.DEBITEUR_ID())}, {QStringLiteral("j"), jour},
                 {QStringLiteral("e"), e}, {QStringLiteral("o"), o}, {QStringLiteral("s"), s}, {QStringLiteral("r"), r},
                 {QStringLiteral("t"), t}, {QStringLiteral("i"), ib}, {QStringLiteral("b"), bc}, {QStringLiteral("maj"), maj}});
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = :m WHERE DEBITEUR_ID = :d"),
                {{QStringLiteral("m"), I(id)}, {QStringLiteral("d"), I(charge.DEBITEUR_ID())}});
    };
    if (actif && etat == EtatChoisi::SansMandat) {
        // Revocation.
        etatCourant("R");
        // The debtor keeps his bank details on a fresh row in state 'N' without origin, signature
        // or reference. Having no reference it does not show in the history, while the revoked
        // row, which keeps its own, does.
        nouveau(QStringLiteral("N"), db::Value(), db::Value(), db::Value(), jour);
    } else if (!actif && etat != EtatChoisi::SansMandat) {
        // Activation: the row itself becomes the mandate.
        const bool signe = etat == EtatChoisi::Signe;
        // The row in state 'N' was not a mandate, so no earlier version needs to be kept and its
        // id stays the same. The date of use is set here, as it is for a mandate created in force.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'A', ORIGINE = :o, SIGNATURE = :s, RUM = :r, "
                               "TITULAIRE_COMPTE = :t, IBAN = :i, BIC = :b, DATE_UTILISATION = :u, DATE_MANDAT_SEPA = :j, "
                               "DATE_MAJ = :j WHERE MANDAT_SEPA_ID = :m"),
                {{QStringLiteral("o"), signe ? QStringLiteral("S") : QStringLiteral("M")},
                 {QStringLiteral("s"), dateOuNul(signe ? signature : migration)},
                 {QStringLiteral("r"), texteOuNul(rum.trimmed())},
                 {QStringLiteral("t"), t}, {QStringLiteral("i"), ib}, {QStringLiteral("b"), bc},
                 {QStringLiteral("u"), dateOuNul(utilisation)}, {QStringLiteral("j"), jour},
                 {QStringLiteral("m"), I(courant.MANDAT_SEPA_ID)}});
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = :m WHERE DEBITEUR_ID = :d"),
                {{QStringLiteral("m"), I(courant.MANDAT_SEPA_ID)}, {QStringLiteral("d"), I(charge.DEBITEUR_ID())}});
    } else if ((etat == EtatChoisi::Signe && origine == QLatin1String("S")) ||
               (etat == EtatChoisi::Migre && origine == QLatin1String("M"))) {
        const QDate dateEtat = etat == EtatChoisi::Signe ? signature : migration;
        // Leaves when nothing changed; without this exit each save of the debtor, even for a new
        // address, would supersede his mandate with an identical version.
        if (t == charge.TITULAIRE_COMPTE.trimmed() && ib == NormaliserIdentifiantBancaire(courant.IBAN) && bc == courant.BIC.trimmed() &&
            dateEtat == courant.SIGNATURE)
            return;
        // Modification: the old version superseded, a new one in force.
        etatCourant("M");
        // Inserted after the old row has left state 'A'. Both versions may carry the same
        // reference, and the unique key allows one mandate in force for each, so the opposite
        // order would be refused.
        nouveau(QStringLiteral("A"), origine, dateOuNul(dateEtat), texteOuNul(rum.trimmed()), db::Value());
    } else if (!actif && etat == EtatChoisi::SansMandat) {
        // There is no mandate on either side, so the details are corrected in place and no version
        // is kept.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE MANDATS_SEPA SET TITULAIRE_COMPTE = :t, IBAN = :i, BIC = :b WHERE MANDAT_SEPA_ID = :m"),
                {{QStringLiteral("t"), t}, {QStringLiteral("i"), ib}, {QStringLiteral("b"), bc},
                 {QStringLiteral("m"), I(courant.MANDAT_SEPA_ID)}});
    }
    // A switch between signed and migrated writes nothing.
}

// An IBAN, if one is entered, is checked before the transaction opens, so a wrong one is refused
// without touching the database. The order afterwards matters: footprint verified, debtor, pupils,
// mandate, new footprint, commit. For an existing debtor, charge and empreinte must come from
// ChargerDetail; for a new one both may be absent. Refusals are thrown as exceptions and the
// caller learns of success by a normal return.
void TdmDebiteurs::Enregistrer(const SaisieDebiteur& s, const TDebiteur* charge, const TMandatSEPA* mandatCharge,
                               const Question& question, EmpreinteEnregistrement* empreinte) {
    // A bank refuses an account whose check digits are wrong: it is never recorded on a mandate.
    if (!s.iban.trimmed().isEmpty() && !ControleIBAN(NormaliserIdentifiantBancaire(s.iban), true))
        throw EQorError(L("L'IBAN %1 du débiteur %2 - %3 est incorrect (clé de contrôle) : le débiteur n'est pas enregistré.")
                            .arg(s.iban.trimmed(), s.debiteur.NUMERO(), s.debiteur.NOM().trimmed()));
    // An exception between here and Commit leaves the method with the transaction uncommitted, so
    // debtor, pupils and mandate are recorded together or not at all.
    TransactionGuard trans(dm_);
    ControlerDecimales(s.debiteur.AVANCES_EX_ANT(), ctx_, QStringLiteral("Avances Ex. Ant."));
    ControlerDecimales(s.debiteur.VERSE, ctx_, L("Sommes versées"));
    ControlerDecimales(s.debiteur.UTILISE, ctx_, L("Sommes utilisées"));
    ControlerDecimales(s.debiteur.DEGAGE, ctx_, L("Sommes dégagées"));
    const std::int64_t id = s.debiteur.DEBITEUR_ID();
    // The date of first use is the signature date of a signed mandate and the migration date
    // otherwise. Without a mandate it is passed on too, but the methods below then do not store
    // it.
    const QDate utilisation = s.etat == EtatChoisi::Signe ? s.signature : s.migration;
    if (s.nouveau) {
        InsererDebiteur(s.debiteur);
    } else {
        // The debtor's row (his advances, which a run or a reject moves, among them), his pupils and
        // his mandate rows as the window loaded them, read again under lock: the pupils and the
        // mandate versions are rewritten from what the window holds, so another workstation's change
        // would otherwise be undone or leave two mandates in force.
        if (!charge || !empreinte || !empreinte->Chargee()) throw EEnregistrementModifie(MessageDebiteurModifie());
        // Must come before ModifierDebiteur: read after it, the row would show this save's own
        // changes and differ from the footprint.
        empreinte->Verifier(dm_.MyConnection(), MessageDebiteurModifie());
        ModifierDebiteur(s.debiteur);
    }
    // Follows the debtor's row because the pupils carry his id, which for a new debtor did not
    // exist until the insert above. It stays outside the try below, as it reports its own
    // duplicate numbers.
    EnregistrerEleves(id, s.debiteur.ETABLISSEMENT_ID, s.eleves, question);
    // CreerMandat serves when no mandate row was loaded, MajMandat when there is one to start
    // from. charge can be dereferenced there: that path is reached for an existing debtor, for
    // whom a null charge was refused above.
    try {
        if (s.nouveau || !mandatCharge || mandatCharge->MANDAT_SEPA_ID == 0)
            CreerMandat(id, s.etat, s.signature, s.migration, utilisation, s.titulaire, s.iban, s.bic, s.rum);
        else
            MajMandat(*mandatCharge, *charge, s.etat, s.rum, s.titulaire, s.iban, s.bic, utilisation, s.signature,
                      s.migration);
    } catch (const db::DbDuplicateKey&) {
        // One mandate in force per reference (the unique key on RUM_ACTIF): told, not the server's words.
        throw EQorError(MessageRUMEnVigueur(s.rum));
    }
    // Read again before the commit, while the rows are still locked, so it describes exactly what
    // this save wrote. Read later, it could take in another workstation's change, which the next
    // save would then overwrite without notice.
    const QByteArray apres = empreinte ? empreinte->Relire(dm_.MyConnection()) : QByteArray();
    trans.Commit();
    // The caller's footprint changes after the commit, so a save that fails leaves it as it was
    // and the user can try again from the same window.
    if (empreinte) {
        // A new debtor's next save from the same window compares with what this one wrote.
        if (!empreinte->Chargee()) {
            empreinte->Charger(dm_.MyConnection(), LecturesDebiteur(id));
        } else {
            empreinte->Adopter(apres);
        }
    }
}

// Returns true once the deletion is committed. On false, message gives the reason, or stays empty
// when the debtor no longer exists or the user declined. Standard exceptions, those from confirmer
// included, do not reach the caller.
bool TdmDebiteurs::SuppDebiteur(std::int64_t id, const Question& confirmer, QString& message) {
    message.clear();
    try {
        TransactionGuard trans(dm_);
        // The debtor under lock: a run writing his direct debits waits, or this sees them.
        if (!db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM DEBITEURS WHERE DEBITEUR_ID = :d FOR UPDATE"),
                        {{QStringLiteral("d"), I(id)}}))
            return false;
        // A mandate signed on another workstation since the list's check is seen here: the creditor keeps
        // the reference and the signature of a mandate in force.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM MANDATS_SEPA WHERE DEBITEUR_ID = :d AND ETAT = 'A' FOR UPDATE"),
                       {{QStringLiteral("d"), I(id)}})) {
            message = MessageMandatEnCours();
            return false;
        }
        // Direct debits, like the receipts checked next, are records of money that refer to the
        // debtor, so he must stay as long as one exists. Neither question can be overridden by a
        // confirmation.
        if (db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM PRELEVEMENTS WHERE DEBITEUR_ID = :d"),
                       {{QStringLiteral("d"), I(id)}})) {
            message = L("Il existe des prélèvements pour ce débiteur.\r\nSuppression impossible.");
            return false;
        }
        if (db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS WHERE DEBITEUR_ID = :d"),
                       {{QStringLiteral("d"), I(id)}})) {
            message = L("Il existe pour ce débiteur, des encaissements issus de prélèvement.\r\nSuppression impossible.");
            return false;
        }
        // Asks when the total is above zero; at zero or below the deletion goes on without a
        // question. A missing confirmer counts as a refusal.
        if (GetTotalAvances(id) > Currency() &&
            !(confirmer && confirmer(L("Le total des avances de ce débiteur est positif.\r\nConfirmez-vous sa suppression ?"))))
            return false;
        const db::NamedValues v{{QStringLiteral("d"), I(id)}};
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM ELEVES WHERE DEBITEUR_ID = :d"), v);
        // Debtor and mandates refer to each other, so the link is cleared before the mandates are
        // deleted, and the debtor goes last because pupils and mandates carry his id.
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL WHERE DEBITEUR_ID = :d"), v);
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM MANDATS_SEPA WHERE DEBITEUR_ID = :d"), v);
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID = :d"), v);
        trans.Commit();
        return true;
    } catch (const std::exception& e) {
        // The log receives the technical text and the user a general message.
        dm_.Log('E', QString::fromUtf8(e.what()), QStringLiteral("TdmDebiteurs.SuppDebiteur"));
        message = L("Erreur lors de la suppression du débiteur.");
        return false;
    }
}

// Puts the latest earlier version back in force and deletes the one that replaced it. With version
// 5 in state 'M' and 8 in state 'A' without direct debits, recalling 5 deletes 8, sets 5 to 'A'
// and points the debtor to it. A situation that no longer allows the recall throws
// EEnregistrementModifie before anything is written.
void TdmDebiteurs::RappelerMandat(std::int64_t mandatId, std::int64_t debiteurId) {
    TransactionGuard trans(dm_);
    const db::NamedValues v{{QStringLiteral("d"), I(debiteurId)}};
    // The history window's checks made again under lock: the debtor's row first (a run writing his
    // direct debits updates it, so it waits for this recall or this recall sees it), then the
    // version still his newest one and not lapsed, and no direct debit on the mandate in force.
    if (!db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM DEBITEURS WHERE DEBITEUR_ID = :d FOR UPDATE"), v))
        throw EEnregistrementModifie();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MANDAT_SEPA_ID, ETAT FROM MANDATS_SEPA WHERE DEBITEUR_ID = :d AND "
                                              "ETAT <> 'A' AND COALESCE(RUM, '') <> '' ORDER BY MANDAT_SEPA_ID DESC LIMIT 1 "
                                              "FOR UPDATE"),
                               v);
    // The emptiness test comes first because the other two read the row. If the history holds 12
    // and 9, a recall of 9 is refused even though it exists.
    if (q->IsEmpty() || q->Fields(0).AsLargeInt() != mandatId || texte(*q, "ETAT") == QLatin1String("C"))
        throw EEnregistrementModifie();
    if (db::Exists(dm_.MyConnection(),
                   QStringLiteral("SELECT 1 FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID "
                                  "AND M.ETAT = 'A' JOIN PRELEVEMENTS P ON P.MANDAT_SEPA_ID = M.MANDAT_SEPA_ID WHERE "
                                  "D.DEBITEUR_ID = :d FOR UPDATE"),
                   v))
        throw EEnregistrementModifie();
    // An optional step, run when the checks have passed and nothing is written yet. It runs inside
    // the transaction with the locks held, and an exception from it prevents the recall.
    if (avantRappel_) avantRappel_();
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL WHERE DEBITEUR_ID = :d"), v);
    // The link has just been cleared, so the row is no longer referred to by the debtor. It has to
    // go before the recalled version becomes 'A': after a modification both may carry the same
    // reference, and the unique key accepts one in force.
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM MANDATS_SEPA WHERE DEBITEUR_ID = :d AND ETAT = 'A'"), v);
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'A', DATE_MAJ = CURDATE() WHERE MANDAT_SEPA_ID = :m AND "
                           "DEBITEUR_ID = :d"),
            {{QStringLiteral("m"), I(mandatId)}, {QStringLiteral("d"), I(debiteurId)}});
    // Completes the recall: ChargerDetail finds the current mandate through this link, not through
    // the state 'A'.
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = :m WHERE DEBITEUR_ID = :d"),
            {{QStringLiteral("m"), I(mandatId)}, {QStringLiteral("d"), I(debiteurId)}});
    trans.Commit();
}

}  // namespace qor::ledrin::direct_debits::debtors
