/*
 * Receives a transfer of external invoices and credit notes: unzips it, reads its two DBF files,
 * gives each line a state and records the accepted lines in the database. ControleFichier fills
 * lignes_ through Dezipper and LireFichiers, and empties it again on a refusal; Receptionner later
 * writes what it holds. The state set by controler decides how a line is recorded. Between the two
 * calls other users may change the base, so Receptionner repeats the header checks inside its
 * transaction, once the reception number is held.
 */
#include "pilvo/external/revenues/revenue_reception.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <map>

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::external {

namespace {

// The messages and SQL fragments are UTF-8 literals, with accents in the French texts.
QString T(const char* s) {
    return QString::fromUtf8(s);
}

const QString kFactures = QStringLiteral("FACTURES.DBF");
const QString kEntete = QStringLiteral("FACTURESC.DBF");

// The fields read, with the type each must have; their widths are the sender's.
std::vector<FichierJeu> DispositionJeu() {
    auto texte = [](const char* nom) {
        return ChampJeu{QString::fromLatin1(nom), 'C', 0, 0, UsageChamp::Valeur, {}, {}};
    };
    auto nombre = [](const char* nom, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'N', 0, 0, u, {}, {}};
    };
    FichierJeu factures{
        kFactures,
        {texte("ETSNUM"), texte("FACTN"), nombre("AVOIR"),
         ChampJeu{QStringLiteral("FDATE"), 'D', 0, 0, UsageChamp::Valeur, {}, {}}, texte("SERVICE"),
         texte("DOMAINE"), texte("ACTIVITE"), texte("COMPTE7"), texte("COMPTE4"),
         nombre("FMONT", UsageChamp::Montant), texte("FDEB"), texte("FADR"), texte("FCDP"), texte("FVIL")},
        false};
    FichierJeu entete{kEntete, {texte("XETSNUM"), nombre("XEANEX"), nombre("XENDK")}, false};
    return {factures, entete};
}

// The invoice whose credit notes may be received: of that number in the establishment, not carried by
// a rejected revenue order.
const char* const kFactureNonRejetee =
    "FROM FACTURES_EXT F LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = F.ORDRE_RECETTES_ID "
    "WHERE F.ETABLISSEMENT_ID = :E AND F.NUMERO = :N AND O.REJET_ID IS NULL";

}  // namespace

// Identifies a document regardless of case: "f12" with credit note 3 gives "F12@3", and the
// invoice itself "F12@0". The separator keeps invoice F1 with note 12 apart from invoice F11 with
// note 2.
QString TObjFact::Cle() const {
    return facture.toUpper() + QLatin1Char('@') + QString::number(avoir);
}

// Empty codes are skipped with their dash: service "S1", no domain, activity "A1" and account "70"
// give "S1 - A1 - 70".
QString TObjFact::Imputation() const {
    QStringList p;
    for (const QString& s : {service, domaine, activite, compte7})
        if (!s.isEmpty()) p << s;
    return p.join(QStringLiteral(" - "));
}

// The legend keeps the state letter in front of its meaning. A state outside the table, such as
// "A", gives an empty string.
QString LegendeEtat(const QString& etat) {
    static const std::map<QString, QString> t = {
        {QStringLiteral("I"), T(" I = Imputation inexistante")},
        {QStringLiteral("B"), T("B = Imputation non budgétisée")},
        {QStringLiteral("P"), T("P = Pièce d'origine manquante")},
        {QStringLiteral("C"), T("C = Imputation de l'avoir non cohérente")},
        {QStringLiteral("E"), T("E = Avoir sur facture définitive")}};
    auto it = t.find(etat);
    return it == t.end() ? QString() : it->second;
}

// The same letters as LegendeEtat, without the letter in the text. A letter added in one table has
// to be added in the other, or that state prints blank.
QString TexteImpressionEtat(const QString& etat) {
    static const std::map<QString, QString> t = {
        {QStringLiteral("I"), T("Imputation inexistante")},
        {QStringLiteral("B"), T("Imputation non budgétisée")},
        {QStringLiteral("P"), T("Pièce d'origine manquante")},
        {QStringLiteral("C"), T("Imputation de l'avoir non cohérente")},
        {QStringLiteral("E"), T("Avoir sur recette définitive")}};
    auto it = t.find(etat);
    return it == t.end() ? QString() : it->second;
}

TdmAssistRecepRecExt::TdmAssistRecepRecExt(TdmMain& dm, const SessionContext& contexte)
    : TdmReceptions(dm, contexte) {}
TdmAssistRecepRecExt::~TdmAssistRecepRecExt() = default;

const QStringList& TdmAssistRecepRecExt::Fichiers() {
    static const QStringList f = {kFactures, kEntete};
    return f;
}

db::Connection& TdmAssistRecepRecExt::conn() {
    return Main().MyConnection();
}

void TdmAssistRecepRecExt::journal(char niveau, const QString& texte, const QString& detail) const {
    Main().Log(niveau, currentProgram().longLogPrefix + texte, detail);
}

// Only builds the path: root "/srv" and establishment "E1 " give "/srv/TRANSF/E1/RECEXT". The id
// is trimmed so that padding does not end up in a folder name. The folder itself is created by
// ControleFichier, when it is given this path.
QString TdmAssistRecepRecExt::DossierReception(const QString& racine) const {
    return QDir(racine).filePath(QStringLiteral("TRANSF/") + Contexte().etablissementId.trimmed() +
                                 QStringLiteral("/RECEXT"));
}

// Returns the first reason not to start, or an empty string. It asks for more than
// AucuneRecetteEnAttente: an invoice in state 'V' that has no revenue order yet also blocks here.
// Documents whose order was rejected do not block, and the LEFT JOIN keeps those without an order
// in the test.
QString TdmAssistRecepRecExt::ControleLancement() {
    const QString e = Contexte().etablissementId;
    if (db::Exists(conn(),
                   T("SELECT 1 FROM FACTURES_EXT F LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = "
                     "F.ORDRE_RECETTES_ID "
                     "WHERE F.ETABLISSEMENT_ID = :E AND (F.ETAT <> 'V' OR F.ORDRE_RECETTES_ID IS NULL) AND "
                     "O.REJET_ID IS NULL"),
                   {{QStringLiteral("E"), e}}))
        return T(
            "Vous devez valider et éditer toutes les factures en attente avant de réceptionner un nouveau "
            "transfert.");
    // A credit note is tied to its establishment through its reception, hence the join on
    // RECEPTIONS. The order looked at is the cancellation order, not the revenue order.
    if (db::Exists(
            conn(),
            T("SELECT 1 FROM AVOIRS_EXT A JOIN RECEPTIONS R ON R.RECEPTION_ID = A.RECEPTION_ID "
              "LEFT JOIN ORDRES_ANNUL_RECETTES O ON O.ORDRE_ANNUL_RECETTE_ID = A.ORDRE_ANNUL_RECETTE_ID "
              "WHERE R.ETABLISSEMENT_ID = :E AND (A.ETAT <> 'V' OR A.ORDRE_ANNUL_RECETTE_ID IS NULL) AND "
              "O.REJET_ID IS NULL"),
            {{QStringLiteral("E"), e}}))
        return T(
            "Vous devez valider et éditer tous les avoirs en attente avant de réceptionner un nouveau "
            "transfert.");
    // A budgetary re-imputation blocks while it is neither rejected nor validated.
    if (db::Exists(conn(),
                   T("SELECT 1 FROM REIMPUTATIONS R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID WHERE "
                     "E.ETABLISSEMENT_ID = :E "
                     "AND R.BUDGETAIRE = 'O' AND R.REJET_ID IS NULL AND R.DATE_VALIDATION IS NULL"),
                   {{QStringLiteral("E"), e}}))
        return T(
            "Vous devez valider toutes les réimputations budgétaires avant de réceptionner un nouveau "
            "transfert.");
    return {};
}

void TdmAssistRecepRecExt::Dezipper(const QString& zip, const QString& dossier) {
    try {
        TdmTransferts::DezipTransfert(dossier, zip, Fichiers());
    } catch (const ETransfertInvalide& e) {
        // Only this message is reworded, and it is recognised by its exact text, so a change of
        // wording in the unzip code would let the general message through. Other errors are passed
        // on unchanged.
        if (e.Message() == QLatin1String("Transfert incomplet."))
            throw ETransfertInvalide(T("Le fichier ZIP ne contient pas de fichier de recettes externes."));
        throw;
    }
}

// Everything read before is dropped first, and lignes_ is filled only by the last statement. An
// exception on the way therefore leaves no half-read set behind. The budget cache is emptied too,
// so that a new reading sees budget lines created since the last one.
void TdmAssistRecepRecExt::LireFichiers(const QString& dossier) {
    lignes_.clear();
    lignesBudget_.clear();
    etabEntete_.clear();
    exerciceEntete_ = numeroEntete_ = 0;
    AttenduJeu attendu = AttenduJeu::DuContexte(Contexte());
    attendu.appartenance = false;
    // The layout is checked before the tables are opened for reading, because the field indexes
    // below are used without a test.
    ControlerJeu(dossier, DispositionJeu(), attendu);

    const QDir d(dossier);
    auto factures = dbf::DbfTable::Open(d.filePath(kFactures));
    auto champ = [&](const char* nom) { return factures->FieldIndex(QString::fromLatin1(nom)); };
    const int fEts = champ("ETSNUM"), fFac = champ("FACTN"), fAv = champ("AVOIR"), fDate = champ("FDATE"),
              fSer = champ("SERVICE"), fDom = champ("DOMAINE"), fAct = champ("ACTIVITE"),
              fC7 = champ("COMPTE7"), fC4 = champ("COMPTE4"), fMt = champ("FMONT"), fDeb = champ("FDEB"),
              fAdr = champ("FADR"), fCp = champ("FCDP"), fVil = champ("FVIL");
    std::vector<TObjFact> lus;
    for (int r = 0; r < factures->RecordCount(); ++r) {
        if (factures->IsDeleted(r)) continue;
        TObjFact l;
        auto texte = [&](int f) { return factures->AsString(r, f).trimmed(); };
        l.etablissement = texte(fEts);
        l.facture = texte(fFac);
        const std::int64_t av = factures->IsNull(r, fAv) ? 0 : factures->AsInteger(r, fAv);
        // A null, zero or negative number becomes 0; only 1 and above is kept as a credit note
        // number. This way an invoice has a single key, whatever the sender put in the field.
        l.avoir = av < 1 ? 0 : static_cast<int>(av);
        l.date = factures->IsNull(r, fDate) ? QDate() : factures->AsDate(r, fDate);
        l.service = texte(fSer);
        l.domaine = texte(fDom);
        l.activite = texte(fAct);
        l.compte7 = texte(fC7);
        l.compte4 = texte(fC4);
        l.montant = factures->IsNull(r, fMt) ? Currency() : factures->AsCurrency(r, fMt);
        l.debiteur = texte(fDeb);
        l.adresse = texte(fAdr);
        l.codePostal = texte(fCp);
        l.ville = texte(fVil);
        lus.push_back(std::move(l));
    }
    auto entete = dbf::DbfTable::Open(d.filePath(kEntete));
    // Only the first record counts. With an empty header file the establishment stays blank and
    // the year and number 0, which ControleFichier then compares with the session like any other
    // values.
    if (entete->RecordCount() > 0) {
        etabEntete_ = entete->AsString(0, entete->FieldIndex(QStringLiteral("XETSNUM"))).trimmed();
        const int fAn = entete->FieldIndex(QStringLiteral("XEANEX")),
                  fNo = entete->FieldIndex(QStringLiteral("XENDK"));
        exerciceEntete_ = entete->IsNull(0, fAn) ? 0 : static_cast<int>(entete->AsInteger(0, fAn));
        numeroEntete_ = entete->IsNull(0, fNo) ? 0 : static_cast<int>(entete->AsInteger(0, fNo));
    }

    // A set is taken whole or not at all: a line of another establishment, or two lines of one key,
    // refuses it, naming them (dropping a twin would lose a document the sender counts as sent).
    QStringList autres, doubles;
    std::map<QString, int> vus;
    for (const TObjFact& l : lus) {
        if (l.etablissement.compare(Contexte().etablissementId.trimmed(), Qt::CaseInsensitive) != 0)
            autres << (l.EstAvoir() ? QStringLiteral("%1 avoir %2").arg(l.facture).arg(l.avoir) : l.facture);
        // Testing for exactly 2 names a repeated key once, even when it occurs three or more
        // times.
        if (++vus[l.Cle()] == 2)
            doubles << (l.EstAvoir() ? QStringLiteral("%1 avoir %2").arg(l.facture).arg(l.avoir) : l.facture);
    }
    if (!autres.isEmpty())
        throw ETransfertInvalide(T("Ce transfert comporte des lignes d'un autre établissement : ") +
                                 autres.join(QStringLiteral(", ")) + QLatin1Char('.'));
    if (!doubles.isEmpty())
        throw ETransfertInvalide(T("Ce transfert comporte plusieurs lignes pour une même pièce : ") +
                                 doubles.join(QStringLiteral(", ")) + QLatin1Char('.'));
    // The states are computed only once the set is accepted as a whole, since controler queries
    // the base for the lines.
    for (TObjFact& l : lus) controler(l);
    // The keys are compared as text, so credit note 10 of an invoice comes before credit note 2.
    std::sort(lus.begin(), lus.end(), [](const TObjFact& a, const TObjFact& b) { return a.Cle() < b.Cle(); });
    lignes_ = std::move(lus);
}

// Sets the state and the budget line of one document. The codes are resolved first, giving "A",
// "I" (a code is unknown) or "B" (the codes exist but no budget line joins them). For an invoice
// that is the answer. A credit note starts again from "A" and is judged against its invoice, the
// budget line found serving only for the comparison.
void TdmAssistRecepRecExt::controler(TObjFact& l) {
    const QString e = Contexte().etablissementId;
    l.etat = QStringLiteral("A");
    l.imputationId = -1;
    // Lines of one budget line are many: its codes are looked up once per reading.
    const QString cle = QStringList{l.service, l.domaine, l.activite, l.compte7}.join(QChar(0x1f));
    const auto connue = lignesBudget_.find(cle);
    if (connue != lignesBudget_.end()) {
        l.etat = connue->second.first;
        l.imputationId = connue->second.second;
    } else {
        // An empty service is looked up like any other, so unlike the domain and the activity it
        // cannot be left out. Of several matching services the lowest id is taken, which keeps the
        // choice stable.
        const std::int64_t service = db::ScalarInteger(
            conn(),
            T("SELECT S.SERVICE_ID FROM SERVICES S JOIN SERVICES_REFERENCES R ON "
              "R.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
              "WHERE S.UTILISATION = 'R' AND R.ETABLISSEMENT_ID = :E AND R.CODE = :C ORDER BY "
              "S.SERVICE_ID LIMIT 1"),
            {{QStringLiteral("E"), e}, {QStringLiteral("C"), l.service}}, -1);
        // Three results: 0 when the code is empty, -1 when it is unknown, otherwise the id. Only
        // the negative one makes the line "I", so a line without a domain or an activity is
        // accepted.
        auto code = [&](const char* table, const char* id, const QString& valeur) -> std::int64_t {
            if (valeur.isEmpty()) return 0;
            return db::ScalarInteger(
                conn(),
                QStringLiteral("SELECT %1 FROM %2 WHERE ETABLISSEMENT_ID = :E AND CODE = :C LIMIT 1")
                    .arg(QString::fromLatin1(id), QString::fromLatin1(table)),
                {{QStringLiteral("E"), e}, {QStringLiteral("C"), valeur}}, -1);
        };
        const std::int64_t domaine = code("DOMAINES", "DOMAINE_ID", l.domaine);
        const std::int64_t activite = code("ACTIVITES", "ACTIVITE_ID", l.activite);
        // COALESCE lets accounts with a null UTILISATION through; a plain <> 'D' would drop them,
        // as a comparison with NULL is not true.
        const std::int64_t reference =
            db::ScalarInteger(conn(),
                              T("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :N AND "
                                "COALESCE(UTILISATION, '') <> 'D' LIMIT 1"),
                              {{QStringLiteral("N"), l.compte7}}, -1);
        if (service < 0 || domaine < 0 || activite < 0 || reference < 0) l.etat = QStringLiteral("I");
        if (l.etat == QLatin1String("A")) {
            const std::int64_t compte = db::ScalarInteger(
                conn(),
                T("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("R"), reference}, {QStringLiteral("E"), e}}, -1);
            // The <=> operator also matches NULL with NULL. A line without a domain thus finds the
            // budget line that has none, where = would find nothing.
            const std::int64_t ligne =
                compte < 0 ? -1
                           : db::ScalarInteger(
                                 conn(),
                                 T("SELECT IMPUTATION_ID FROM IMPUTATIONS WHERE SERVICE_ID = :S AND "
                                   "COMPTE_ID = :C AND "
                                   "DOMAINE_ID <=> :D AND ACTIVITE_ID <=> :A ORDER BY IMPUTATION_ID LIMIT 1"),
                                 {{QStringLiteral("S"), service},
                                  {QStringLiteral("C"), compte},
                                  {QStringLiteral("D"), domaine > 0 ? db::Value(domaine) : db::Value()},
                                  {QStringLiteral("A"), activite > 0 ? db::Value(activite) : db::Value()}},
                                 -1);
            if (ligne < 0)
                l.etat = QStringLiteral("B");
            else
                l.imputationId = static_cast<int>(ligne);
        }
        // Stored before the credit note tests, so the cache holds only what depends on the four
        // codes and can serve invoices and credit notes alike.
        lignesBudget_[cle] = {l.etat, l.imputationId};
    }
    if (!l.EstAvoir()) return;
    l.etat = QStringLiteral("A");
    // An invoice with a share on a reversal order takes no credit note: state "E". This comes
    // before the search for its row, which would otherwise find one and go on to compare budget
    // lines.
    if (db::Exists(conn(),
                   T("SELECT 1 ") + T(kFactureNonRejetee) +
                       T(" AND EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS RI WHERE RI.FACTURE_EXT_ID = "
                         "F.FACTURE_EXT_ID "
                         "AND RI.RECETTE_EXTOURNE_ID IS NOT NULL)"),
                   {{QStringLiteral("E"), e}, {QStringLiteral("N"), l.facture}})) {
        l.etat = QStringLiteral("E");
        return;
    }
    // No lock here, as this is only a reading; Receptionner looks the row up again with one.
    const std::int64_t ligneFac = ligneFacture(l.facture, false);
    if (ligneFac < 0) {
        l.etat = QStringLiteral("P");
        return;
    }
    const std::int64_t imputation = db::ScalarInteger(
        conn(), T("SELECT IMPUTATION_ID FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :R"),
        {{QStringLiteral("R"), ligneFac}}, -1);
    if (imputation != l.imputationId) l.etat = QStringLiteral("C");
}

// The imputation row a credit note on that invoice goes to: the latest by re-imputation, then by
// reception; -1 when the invoice has none.
std::int64_t TdmAssistRecepRecExt::ligneFacture(const QString& facture, bool verrou) {
    // The join is spliced into the shared condition by replacing its opening words, so "FROM
    // FACTURES_EXT F" must keep that exact spelling there. In descending order MySQL puts nulls
    // last, so a row that comes from a re-imputation wins over one that does not. With `verrou`
    // the row stays locked until the transaction ends, so such a call belongs inside one.
    return db::ScalarInteger(
        conn(),
        T("SELECT RI.RECETTE_IMPUTATION_ID ") +
            T(kFactureNonRejetee)
                .replace(QStringLiteral("FROM FACTURES_EXT F"),
                         QStringLiteral("FROM FACTURES_EXT F JOIN RECETTES_IMPUTATIONS RI ON "
                                        "RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID")) +
            T(" ORDER BY RI.REIMPUTATION_ID DESC, F.RECEPTION_ID DESC, RI.RECETTE_IMPUTATION_ID DESC LIMIT "
              "1") +
            (verrou ? T(" FOR UPDATE") : QString()),
        {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("N"), facture}}, -1);
}

// The number controlerEntete accepts when a file is first checked: after reception 4, 5.
int TdmAssistRecepRecExt::NumeroAttendu() {
    return DernierNumeroReception(QStringLiteral("RE")) + 1;
}

// Looks at the state alone, whether or not an order exists. Each half of the UNION has its own
// establishment parameter, so both have to be bound.
bool TdmAssistRecepRecExt::AucuneRecetteEnAttente() {
    return !db::Exists(conn(),
                       T("SELECT 1 FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = :E AND ETAT <> 'V' UNION ALL "
                         "SELECT 1 FROM AVOIRS_EXT A JOIN RECEPTIONS R ON R.RECEPTION_ID = A.RECEPTION_ID "
                         "WHERE R.ETABLISSEMENT_ID = :E2 AND A.ETAT <> 'V'"),
                       {{QStringLiteral("E"), Contexte().etablissementId},
                        {QStringLiteral("E2"), Contexte().etablissementId}});
}

bool TdmAssistRecepRecExt::FactureDejaRecue(const QString& facture) {
    return db::Exists(conn(), T("SELECT 1 ") + T(kFactureNonRejetee),
                      {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("N"), facture}});
}

// The note is reached through the imputation row it was recorded on, then its invoice. One whose
// cancellation order was rejected does not count and may be sent again; one with no order yet does
// count.
bool TdmAssistRecepRecExt::AvoirDejaRecu(const QString& facture, int avoir) {
    return db::Exists(
        conn(),
        T("SELECT 1 FROM AVOIRS_EXT A JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = "
          "A.RECETTE_IMPUTATION_ID "
          "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
          "LEFT JOIN ORDRES_ANNUL_RECETTES O ON O.ORDRE_ANNUL_RECETTE_ID = A.ORDRE_ANNUL_RECETTE_ID "
          "WHERE F.ETABLISSEMENT_ID = :E AND F.NUMERO = :N AND A.NUMERO = :A AND O.REJET_ID IS NULL"),
        {{QStringLiteral("E"), Contexte().etablissementId},
         {QStringLiteral("N"), facture},
         {QStringLiteral("A"), avoir}});
}

// Checks 7 to 10 of the file page, against what the base holds now.
QString TdmAssistRecepRecExt::controlerEntete(bool dansLaReception) {
    // Inside the recording, this reception's own row is already there: the numbers below it count.
    const int dernier =
        dansLaReception
            ? static_cast<int>(db::ScalarInteger(
                  conn(),
                  T("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND ORIGINE = 'RE' AND "
                    "NUMERO < :N"),
                  {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("N"), numeroEntete_}}))
            : DernierNumeroReception(QStringLiteral("RE"));
    // With 4 as the last number received, 5 passes, 6 means that one was skipped and 4 that it
    // came before. During the recording number 5 is already in the table; counting it would make
    // the last number 5 and refuse the transfer as a repeat of itself.
    if (numeroEntete_ > dernier + 1) return T("Le précédent transfert n'a pas été réceptionné.");
    if (numeroEntete_ < dernier + 1) return T("Ce transfert a déjà été réceptionné.");
    if (!AucuneRecetteEnAttente() && !dansLaReception)
        return T("Vous devez valider les recettes externes en attente.");
    // An invoice and a credit note on it may not travel together, whatever the case of the number.
    QSet<QString> factures;
    for (const TObjFact& l : lignes_)
        if (!l.EstAvoir()) factures.insert(l.facture.toUpper());
    for (const TObjFact& l : lignes_)
        if (l.EstAvoir() && factures.contains(l.facture.toUpper()))
            return T(
                "Vous devez modifier votre transfert : il comporte des avoirs et des factures se rapportant "
                "à la même "
                "pièce d'origine.");
    // Has to run before any line of this transfer is inserted: afterwards the transfer would find
    // its own invoices and refuse itself.
    for (const TObjFact& l : lignes_)
        if (l.EstAvoir() ? AvoirDejaRecu(l.facture, l.avoir) : FactureDejaRecue(l.facture))
            return T(
                "Vous devez réceptionner les rejets du comptable ou modifier votre transfert : il comporte "
                "des factures "
                "et/ou des avoirs déjà réceptionnés et n'ayant pas fait l'objet d'un rejet.");
    return {};
}

// Returns the reason for a refusal, or an empty string with lignes_ ready for Receptionner. Errors
// while unzipping or reading are logged and returned as text. Whatever the refusal, lignes_ is
// left empty, so a refused file cannot be recorded by mistake.
QString TdmAssistRecepRecExt::ControleFichier(const QString& zip, const QString& dossier) {
    lignes_.clear();
    if (!QFileInfo(zip).isFile()) return T("Le fichier choisi n'existe pas.");
    if (!QDir().mkpath(dossier) || !QFileInfo(dossier).isDir())
        return T("Erreur en création du dossier de transfert : ") + dossier;
    try {
        Dezipper(zip, dossier);
        LireFichiers(dossier);
    } catch (const EQorError& e) {
        lignes_.clear();
        journal('E', e.Message(), QStringLiteral("frmAssistRecepRecExt.ControlePage2"));
        return e.Message();
    } catch (const std::exception& e) {
        lignes_.clear();
        journal('E', QString::fromUtf8(e.what()), QStringLiteral("frmAssistRecepRecExt.ControlePage2"));
        return QString::fromUtf8(e.what());
    }
    QString refus;
    // The order matters: the establishment and the year are compared before controlerEntete, whose
    // number only means something within this establishment's receptions.
    if (lignes_.empty())
        refus = T("Ce transfert est vide.");
    else if (etabEntete_.compare(Contexte().etablissementId.trimmed(), Qt::CaseInsensitive) != 0)
        refus = T("Ce transfert ne concerne pas l'établissement.");
    else if (exerciceEntete_ != Contexte().anneeExercice)
        refus = T("Ce transfert ne concerne pas l'exercice.");
    else
        refus = controlerEntete(false);
    if (!refus.isEmpty()) lignes_.clear();
    return refus;
}

bool TdmAssistRecepRecExt::AvoirsRejetes() const {
    return std::any_of(lignes_.begin(), lignes_.end(), [](const TObjFact& l) { return l.Rejete(); });
}
bool TdmAssistRecepRecExt::AvoirsRattaches() const {
    return std::any_of(lignes_.begin(), lignes_.end(),
                       [](const TObjFact& l) { return l.etat == QLatin1String("C"); });
}

// On an empty list all_of is true, so no lines at all gives the same answer as nothing but
// rejected ones. `imprime` tells whether the list has been printed, which is required once there
// is a rejected line.
QString TdmAssistRecepRecExt::ControleRejets(bool imprime) const {
    if (std::all_of(lignes_.begin(), lignes_.end(), [](const TObjFact& l) { return l.Rejete(); }))
        return T("Ce transfert ne contient que des avoirs rejetés.");
    if (AvoirsRejetes() && !imprime) return T("Vous devez éditer la liste des recettes externes.");
    return {};
}

// Records the transfer in one transaction and returns the reception's id. It throws when nothing
// can be recorded or when the base has changed since the file was checked; Commit is reached only
// after the last line is written.
std::int64_t TdmAssistRecepRecExt::Receptionner() {
    // Passing true rules out the printing message, leaving the all-rejected one as the only
    // possible refusal. It is recognised by its text, so the wording must stay the same here and
    // in ControleRejets.
    if (lignes_.empty() || ControleRejets(true) == T("Ce transfert ne contient que des avoirs rejetés."))
        throw EDBMAJImpossible(T("Ce transfert ne contient que des avoirs rejetés."));
    const QString e = Contexte().etablissementId;
    try {
        TransactionGuard transaction(Main());
        // Another user receiving this transfer meanwhile meets this row's unique key.
        const std::int64_t reception = InsereReception(QStringLiteral("RE"), QString(), numeroEntete_);
        // Runs, when set, after the number is taken and before the checks are made again.
        if (avantLignes_) avantLignes_();
        // What the file page checked is checked again, now that the number is held.
        if (db::Exists(conn(),
                       T("SELECT 1 FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = :E AND ETAT <> 'V' FOR UPDATE"),
                       {{QStringLiteral("E"), e}}))
            throw EDBMAJImpossible(T("Vous devez valider les recettes externes en attente."));
        const QString refus = controlerEntete(true);
        if (!refus.isEmpty()) throw EDBMAJImpossible(refus);
        // lignes_ is in key order, so the documents are written and the invoice rows locked in
        // that order.
        for (const TObjFact& l : lignes_) {
            if (!l.EstAvoir()) {
                const std::int64_t id = Main().GetNewId();
                // An invoice is recorded whatever its state: "A" stays admitted, while "I" and "B"
                // both become "M", to be corrected by a user.
                const bool admis = l.etat == QLatin1String("A");
                db::Run(conn(),
                        T("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, RECEPTION_ID, ETABLISSEMENT_ID, NUMERO, "
                          "DATE_FACTURE, SERVICE, "
                          "DOMAINE, ACTIVITE, COMPTE_CL7, COMPTE_CL4, MONTANT, DEBITEUR, ADRESSE, "
                          "CODE_POSTAL, VILLE, NB_PIECES, ETAT) "
                          "VALUES (:ID, :REC, :ETS, :NUM, :DATE, :SER, :DOM, :ACT, :C7, :C4, :MT, :DEB, "
                          ":ADR, :CP, :VIL, 1, :ETAT)"),
                        {{QStringLiteral("ID"), id},
                         {QStringLiteral("REC"), reception},
                         {QStringLiteral("ETS"), l.etablissement},
                         {QStringLiteral("NUM"), l.facture},
                         {QStringLiteral("DATE"), l.date.isValid() ? db::Value(l.date) : db::Value()},
                         {QStringLiteral("SER"), l.service},
                         {QStringLiteral("DOM"), l.domaine},
                         {QStringLiteral("ACT"), l.activite},
                         {QStringLiteral("C7"), l.compte7},
                         {QStringLiteral("C4"), l.compte4},
                         {QStringLiteral("MT"), l.montant},
                         {QStringLiteral("DEB"), l.debiteur},
                         {QStringLiteral("ADR"), l.adresse},
                         {QStringLiteral("CP"), l.codePostal},
                         {QStringLiteral("VIL"), l.ville},
                         {QStringLiteral("ETAT"), admis ? QStringLiteral("A") : QStringLiteral("M")}});
                // Only an admitted invoice has a budget line to point to. One in state "M" gets no
                // imputation row, its imputationId being -1.
                if (admis)
                    db::Run(conn(),
                            T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                              "FACTURE_EXT_ID, MONTANT, "
                              "MONTANT_REIMPUTE, DEPASSEMENT) VALUES (:ID, :IMP, :FAC, :MT, 0, 'N')"),
                            {{QStringLiteral("ID"), Main().GetNewId()},
                             {QStringLiteral("IMP"), l.imputationId},
                             {QStringLiteral("FAC"), id},
                             {QStringLiteral("MT"), l.montant}});
                continue;
            }
            // Nothing is written for a rejected credit note, although the transfer's number is
            // used up all the same.
            if (l.Rejete()) continue;
            // The invoice's row, locked: a re-imputation or another credit note moves it meanwhile only after
            // us.
            const std::int64_t ligne = ligneFacture(l.facture, true);
            // The invoice was found when the file was read, but may have been rejected since.
            // Throwing gives up the whole transfer instead of recording it without this note.
            if (ligne < 0)
                throw EDBMAJImpossible(T("L'avoir %1 de la facture %2 n'a plus de pièce d'origine.")
                                           .arg(l.avoir)
                                           .arg(l.facture));
            db::Run(conn(),
                    T("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, "
                      "DATE_AVOIR, NUMERO, MONTANT, "
                      "NB_PIECES, ETAT) VALUES (:ID, :RI, :REC, :DATE, :NUM, :MT, 1, 'A')"),
                    {{QStringLiteral("ID"), Main().GetNewId()},
                     {QStringLiteral("RI"), ligne},
                     {QStringLiteral("REC"), reception},
                     {QStringLiteral("DATE"), l.date.isValid() ? db::Value(l.date) : db::Value()},
                     {QStringLiteral("NUM"), l.avoir},
                     {QStringLiteral("MT"), l.montant}});
            // Moved by the credit note's amount, never rewritten from a value read earlier.
            db::Run(conn(),
                    T("UPDATE IMPUTATIONS SET ANNULATIONS_RECETTES = ANNULATIONS_RECETTES + :MT WHERE "
                      "IMPUTATION_ID = "
                      "(SELECT IMPUTATION_ID FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :RI)"),
                    {{QStringLiteral("MT"), l.montant}, {QStringLiteral("RI"), ligne}});
        }
        transaction.Commit();
        journal('I', T("La réception des recettes externes est correctement effectuée."),
                QStringLiteral("frmAssistRecepRecExt.Executer"));
        return reception;
    } catch (...) {
        // The guard has already been destroyed when this handler runs, so the error is logged
        // after the transaction has ended. The exception then goes on to the caller.
        journal('E', T("La réception des recettes externes n'est pas correctement effectuée."),
                QStringLiteral("frmAssistRecepRecExt.Executer"));
        throw;
    }
}

}  // namespace qor::pilvo::external
