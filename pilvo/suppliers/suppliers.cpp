/*
 * Reads one supplier with its payees, payment modes and per-establishment figures from the
 * database, answers questions about it, and writes the edited record back. A look-up by code fills
 * the main query, the payment-mode list and the payee cache, then takes a fingerprint of the rows
 * an edit can touch. Creation and modification run in one editing transaction: supplier row first,
 * then the establishment row, then the payees according to the state letter of each cached entry.
 * Modification first compares the fingerprint with the base, so the look-up has to come before the
 * save. Failures inside those saves drop the transaction and reach the caller as exceptions.
 */
#include "pilvo/suppliers/suppliers.h"

#include "framework/message_dialog.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::suppliers {

namespace {

// Put at the head of most log lines written here, so that they can be filtered from those of other
// modules.
const QString kPrefixe = QStringLiteral("PILVO : ");

// Shared by the look-ups that turn a database error into EConcurrence and by the fingerprint check
// in Modifier, so the user reads the same sentence in both cases.
QString modifieParAutre() {
    return QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
        "sauvegardées.");
}

// Blank text becomes NULL, but other text is kept exactly as typed: the trim serves the test
// alone. Three spaces give NULL, while " A " is stored with its spaces.
db::Value texteOuNul(const QString& t) { return t.trimmed().isEmpty() ? db::Value() : db::Value(t); }
// Both 0 and -1 mean no payment mode and are written as NULL. The -1 is what FournisseurCourant
// and ListeDeTousLesTiers put in place of a NULL column, so an absent mode survives a read
// followed by a write.
db::Value modeOuNul(int id) { return id < 1 ? db::Value() : db::Value(id); }

QString messageDe(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// Derives from EDBMAJImpossible, so a handler for failed updates catches it too; one that must
// tell a deleted supplier apart has to be placed before that handler.
EFournisseurSupprime::EFournisseurSupprime()
    : EDBMAJImpossible(QStringLiteral("Le fournisseur vient d'être supprimé par un autre utilisateur")) {}

// Turns the position of a line in a displayed list into an index in tiers, or -1 when there is no
// such line. Without the filter the two are equal. With it, n is a rank among the entries whose
// Lie is 'N': for Lie values O, N, O, N, rank 1 gives index 3 and rank 2 gives -1.
int IndiceTypeTiers(const TabTiers& tiers, int n, bool nonLiesSeulement) {
    // This bound holds for the filtered case too, since there cannot be more unlinked entries than
    // entries. It also makes an empty list answer -1.
    if (n < 0 || n >= static_cast<int>(tiers.size())) return -1;
    if (!nonLiesSeulement) return n;
    int rang = -1;
    for (size_t i = 0; i < tiers.size(); ++i) {
        if (tiers[i].Lie != QLatin1Char('N')) continue;
        // rang starts at -1 and is raised before the comparison, so the first unlinked entry has
        // rank 0.
        if (++rang == n) return static_cast<int>(i);
    }
    return -1;
}

// True when another payee linked to the supplier has this very name. The comparison is exact, case
// and spaces included, and tiersId leaves out the payee being edited so that it does not clash
// with itself. Unlinked payees of the same name do not count.
bool TiersHomonyme(const TabTiers& tiers, const QString& nom, std::int64_t tiersId) {
    for (const TTypeTiers& t : tiers)
        if (t.Lie == QLatin1Char('O') && t.RaisonSociale == nom && t.TiersId != tiersId) return true;
    return false;
}

// True when no linked payee has the supplier's name, which includes a supplier with no linked
// payee at all. The comparison is exact here as well.
bool RaisonSocialeHorsTiers(const TabTiers& tiers, const QString& nom) {
    for (const TTypeTiers& t : tiers)
        if (t.Lie == QLatin1Char('O') && t.RaisonSociale == nom) return false;
    return true;
}

// Keeps references to the main module and the session, so both must outlive this object.
TdmFournisseurs::TdmFournisseurs(TdmMain& dm, const SessionContext& session)
    : qryFournisseur(NewQuery()),
      qryListeFrs(NewQuery()),
      qryGrilleFrs(&dm.MyConnection()),
      qrSource(NewQuery()),
      qrListeTiers(NewQuery()),
      qrListeEngCours(NewQuery()),
      qrListeLiqCours(NewQuery()),
      qrListeLiqMandat(NewQuery()),
      qrListeRev(NewQuery()),
      main_(dm),
      session_(session),
      operateurs_(CreerOperateurs()) {
    // The steps below depend on their order: the SEPA switch has to be known before the search
    // criteria are built from it.
    DataModuleCreate();
    try {
        sepaActif_ = db::ScalarString(conn(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")) ==
                     QLatin1String("O");
    } catch (const db::DbError&) {
        // If the constants cannot be read, the module still opens, with SEPA taken as inactive.
        // ecrireFournisseur then decides on each supplier's own flag.
        sepaActif_ = false;
    }
    criteres_ = CriteresFournisseurs(sepaActif_, session_.codeMetropole);
    const auto requete = [this](const QString& sql) { return std::make_unique<db::Query>(&conn(), sql); };
    // The supplier's own id is excluded, otherwise saving an unchanged supplier would report its
    // own account as a duplicate. The SQL of this query and the next is fixed, so Rouvrir just has
    // to bind new values.
    memeRibF_ = requete(QStringLiteral(
        "SELECT RAISON_SOCIALE, VILLE FROM FOURNISSEURS WHERE RIB = :RIB AND FOURNISSEUR_ID <> :FOURNISSEUR_ID"));
    memeIbanF_ = requete(QStringLiteral(
        "SELECT RAISON_SOCIALE, VILLE FROM FOURNISSEURS WHERE IBAN = :IBAN AND FOURNISSEUR_ID <> :FOURNISSEUR_ID"));
    // These two are created without text because TiersMemeCompte sets their SQL at each call: its
    // name condition is not present every time.
    memeRibT_ = requete(QString());
    memeIbanT_ = requete(QString());
}

// An editing still open is ended first, uncommitted, before the data sets are closed. The main
// module must still exist at this point.
TdmFournisseurs::~TdmFournisseurs() {
    edition_.reset();
    FermerDataSets();
}

// Statements go through the main module's connection, and the transaction guards are built on that
// same module. This is what places the reads and writes below inside the open editing.
db::Connection& TdmFournisseurs::conn() { return main_.MyConnection(); }

void TdmFournisseurs::avertir(const QString& texte, int type) {
    MessageDlgQOR(texte, static_cast<TMsgDlgType>(type), mbOKOnly, 0);
}

// ---- the editing transaction ----

void TdmFournisseurs::CommencerEdition() {
    // Any editing still open is dropped uncommitted before the new one starts, so two guards do
    // not overlap on one connection.
    edition_.reset();
    edition_.emplace(main_, true);
}

// The guard goes away without Commit, which abandons whatever was written since CommencerEdition.
// Calling it with no editing open does nothing.
void TdmFournisseurs::AbandonnerEdition() { edition_.reset(); }

// Commits the editing and closes it. The guard is released whether Commit succeeds or throws, so
// the next Creer or Modifier starts from a fresh transaction; the commit error itself is passed on
// unchanged.
void TdmFournisseurs::valider() {
    if (!edition_) throw EQorError(QStringLiteral("Aucune transaction d'édition du fournisseur n'est ouverte."));
    try {
        edition_->Commit();
    } catch (...) {
        edition_.reset();
        throw;
    }
    edition_.reset();
}

// ---- look-ups ----

bool TdmFournisseurs::RechercheFournisseur(const QString& code) {
    // Three outcomes to keep apart: an empty code warns the user and returns false, an unknown
    // code returns false silently, and a failed read is logged and thrown as EQorError. In the
    // first two the payee cache, the payment modes and the fingerprint stay as they were, so they
    // may still belong to the previous supplier.
    if (code.isEmpty()) {
        avertir(QStringLiteral("Tentative de recherche de fournisseur : vous devez fournir un code."), mtWarning);
        return false;
    }
    try {
        qryFournisseur.Close();
        // The establishment is tested in the join condition, not in WHERE, so a supplier with no
        // row for this establishment is still found, its T columns being NULL. TRAVAILLE_AVEC
        // repeats the joined key to tell that case from a row whose figures are empty.
        qryFournisseur.SetSQL(QStringLiteral(
            "SELECT F.FOURNISSEUR_ID, F.MODE_PAIEMENT_ID, F.NUMERO, F.RAISON_SOCIALE, F.COMMENTAIRE, F.CONTACT, "
            "F.DATE_MAJ, F.ALIMENTAIRE, F.DEMATERIALISE, F.IDENTIFIANT, F.DOMICILIATION, F.RIB, F.ADRESSE1, "
            "F.ADRESSE2, F.CODE_POSTAL, F.VILLE, F.TELECOPIE, F.TELEPHONE, F.EMAIL, F.VAVUV_AVANCE, T.SEUIL, "
            "T.REFERENCE_CLIENT, T.ENGAGE_EN_COURS, T.ENGAGE_EXERCICE, T.LIQUIDE_EN_COURS, T.LIQUIDE_EXERCICE, "
            "F.DATE_MANDAT, F.SEPA, F.BIC, F.IBAN, T.FOURNISSEUR_ID AS TRAVAILLE_AVEC FROM FOURNISSEURS F "
            "LEFT JOIN FOURNISSEUR_TRAVAILLE_AVEC T ON T.FOURNISSEUR_ID = F.FOURNISSEUR_ID AND "
            "T.ETABLISSEMENT_ID = :ETABLISSEMENT_ID WHERE F.NUMERO = :NUMERO"));
        db::Bind(qryFournisseur, {{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId},
                                  {QStringLiteral("NUMERO"), code}});
        qryFournisseur.Open();
    } catch (const std::exception& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à la lecture du fichier fournisseur [") + messageDe(e) +
                           QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.RechercheFournisseur"));
        throw EQorError(QStringLiteral("Echec à la lecture du fichier fournisseur [") + messageDe(e) +
                        QStringLiteral("]"));
    }
    if (qryFournisseur.IsEmpty()) return false;
    const std::int64_t id = qryFournisseur.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt();
    // The cache of all payees must be built before ListeDesTiersDuFournisseur, which just marks
    // entries already in it.
    ListeDeTousLesTiers(id);
    ListeModePaiement();
    ListeDesTiersDuFournisseur(id);
    // Taken once the lists are loaded, and tied to the supplier by empreinteId_. Modifier hands
    // over the fingerprint when that id is the one being saved, so the record of one supplier is
    // not compared with another's.
    empreinte_.Charger(conn(), lecturesFournisseur(id));
    empreinteId_ = id;
    return true;
}

// The readings whose results make up the fingerprint: the supplier, its row for this
// establishment, its payee links, and the payees' names and towns. A column that becomes editable
// has to be added here, otherwise a concurrent change to it goes unnoticed.
LecturesEnregistrement TdmFournisseurs::lecturesFournisseur(std::int64_t id) const {
    // Bound to the readings that need the supplier id alone. Those that can return several rows
    // are sorted by TIERS_ID, so that the same data read twice comes back in the same order and
    // does not look like a change.
    const db::NamedValues f{{QStringLiteral("F"), static_cast<long long>(id)}};
    // The columns the window shows and writes back: the establishment's engaged and paid totals
    // move with every document of the supplier and are no edit of his file.
    return {
        {QStringLiteral("SELECT FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, DOMICILIATION, RIB, RIB_OK, "
                        "SEPA, IBAN, BIC, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELEPHONE, TELECOPIE, EMAIL, CONTACT, "
                        "COMMENTAIRE, ALIMENTAIRE, DEMATERIALISE, IDENTIFIANT, VAVUV_AVANCE, DATE_MAJ FROM FOURNISSEURS "
                        "WHERE FOURNISSEUR_ID = :F"),
         f},
        {QStringLiteral("SELECT ETABLISSEMENT_ID, NUMERO, SEUIL, REFERENCE_CLIENT FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE "
                        "FOURNISSEUR_ID = :F AND ETABLISSEMENT_ID = :E"),
         {{QStringLiteral("F"), static_cast<long long>(id)}, {QStringLiteral("E"), session_.etablissementId}}},
        {QStringLiteral("SELECT FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, DOMICILIATION, RIB, RIB_OK, SEPA, IBAN, BIC "
                        "FROM RECOUVRE WHERE FOURNISSEUR_ID = :F ORDER BY TIERS_ID"),
         f},
        {QStringLiteral("SELECT T.TIERS_ID, T.RAISON_SOCIALE, T.VILLE FROM RECOUVRE R JOIN TIERS T ON T.TIERS_ID = "
                        "R.TIERS_ID WHERE R.FOURNISSEUR_ID = :F ORDER BY T.TIERS_ID"),
         f},
    };
}

// Copies the row found by RechercheFournisseur into a plain structure, or returns a default one
// when the query is closed or empty. RibOk is not filled here, although ecrireFournisseur writes
// it, so the caller has to set it before saving.
TFournisseur TdmFournisseurs::FournisseurCourant() const {
    TFournisseur f;
    db::Query& q = qryFournisseur;
    if (!q.Active() || q.IsEmpty()) return f;
    const auto s = [&q](const char* nom) { return q.FieldByName(QString::fromLatin1(nom)).AsString(); };
    f.FournisseurId = q.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt();
    f.Numero = s("NUMERO");
    f.RaisonSociale = s("RAISON_SOCIALE");
    // A NULL mode becomes -1, which modeOuNul turns back into NULL at the save.
    f.ModePaiementId = q.FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).IsNull()
                           ? -1
                           : q.FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger();
    f.Domiciliation = s("DOMICILIATION");
    f.Rib = s("RIB");
    f.Iban = s("IBAN");
    f.Bic = s("BIC");
    f.Sepa = s("SEPA");
    f.Adresse1 = s("ADRESSE1");
    f.Adresse2 = s("ADRESSE2");
    f.CodePostal = s("CODE_POSTAL");
    f.Ville = s("VILLE");
    f.Telephone = s("TELEPHONE");
    f.Telecopie = s("TELECOPIE");
    f.Email = s("EMAIL");
    f.Contact = s("CONTACT");
    f.Commentaire = s("COMMENTAIRE");
    f.Alimentaire = s("ALIMENTAIRE");
    f.Dematerialise = s("DEMATERIALISE");
    f.Identifiant = s("IDENTIFIANT");
    f.VavuvAvance = s("VAVUV_AVANCE");
    f.DateMaj = q.FieldByName(QStringLiteral("DATE_MAJ")).AsDate();
    f.DateMandat = q.FieldByName(QStringLiteral("DATE_MANDAT")).AsDate();
    // Kept beside the amount so that an absent threshold can be told from a threshold of zero.
    f.SeuilNul = q.FieldByName(QStringLiteral("SEUIL")).IsNull();
    f.Seuil = q.FieldByName(QStringLiteral("SEUIL")).AsCurrency();
    f.ReferenceClient = s("REFERENCE_CLIENT");
    f.EngageEnCours = q.FieldByName(QStringLiteral("ENGAGE_EN_COURS")).AsCurrency();
    f.EngageExercice = q.FieldByName(QStringLiteral("ENGAGE_EXERCICE")).AsCurrency();
    f.LiquideEnCours = q.FieldByName(QStringLiteral("LIQUIDE_EN_COURS")).AsCurrency();
    f.LiquideExercice = q.FieldByName(QStringLiteral("LIQUIDE_EXERCICE")).AsCurrency();
    // Tells whether the outer join found a row for this establishment. When false, the threshold,
    // the client reference and the totals above come from NULL columns.
    f.ATravailleAvec = !q.FieldByName(QStringLiteral("TRAVAILLE_AVEC")).IsNull();
    return f;
}

// Modifier reads a result of 0 as a supplier that no longer exists. A database error is presented
// as a concurrent change, its own text being dropped.
std::int64_t TdmFournisseurs::GetIdParNumero(const QString& code) {
    try {
        return db::ScalarInteger(conn(), QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE NUMERO = :N"),
                                 {{QStringLiteral("N"), code}});
    } catch (const db::DbError&) {
        throw EConcurrence(modifieParAutre());
    }
}

// Returns -1 when the name is unknown. When several suppliers share the name, the first by NUMERO
// is taken, so the answer is repeatable. Database errors reach the caller as they are.
std::int64_t TdmFournisseurs::GetIdParRaisonSociale(const QString& nom) {
    return db::ScalarInteger(
        conn(), QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE RAISON_SOCIALE = :N ORDER BY NUMERO LIMIT 1"),
        {{QStringLiteral("N"), nom}}, -1);
}

// Mode 1 is for a supplier already in the base: its own row is left out, so keeping its name is no
// duplicate. With another mode the id is ignored and a single supplier of that name is enough to
// answer true.
bool TdmFournisseurs::RaisonSocialeExiste(const QString& nom, std::int64_t id, int mode) {
    try {
        if (mode == 1)
            return db::Exists(conn(),
                              QStringLiteral("SELECT 1 FROM FOURNISSEURS WHERE RAISON_SOCIALE = :N AND FOURNISSEUR_ID <> :ID"),
                              {{QStringLiteral("N"), nom}, {QStringLiteral("ID"), static_cast<long long>(id)}});
        return db::Exists(conn(), QStringLiteral("SELECT 1 FROM FOURNISSEURS WHERE RAISON_SOCIALE = :N"),
                          {{QStringLiteral("N"), nom}});
    } catch (const db::DbError&) {
        throw EConcurrence(modifieParAutre());
    }
}

// Finds a supplier by name, payment mode and bank account together, and returns 0 when there is
// none. The account is compared on RIB or on IBAN depending on the session's codeMetropole; the
// other argument is then ignored.
std::int64_t TdmFournisseurs::RechercheFournisseurRMR(const QString& nom, int modePaiementId, const QString& rib,
                                                      const QString& iban) {
    const bool parRib = session_.codeMetropole == QLatin1Char('T');
    QString sql = QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE RAISON_SOCIALE = :N AND ");
    // In SQL an equality with NULL is not true, so an absent mode needs its own IS NULL test. Here
    // 0 stands for no mode, not the -1 used in the loaded structures.
    sql += modePaiementId == 0 ? QStringLiteral("MODE_PAIEMENT_ID IS NULL") : QStringLiteral("MODE_PAIEMENT_ID = :M");
    sql += parRib ? QStringLiteral(" AND RIB = :C") : QStringLiteral(" AND IBAN = :C");
    // Several matches are possible; the lowest id wins, so repeated calls agree.
    sql += QStringLiteral(" ORDER BY FOURNISSEUR_ID LIMIT 1");
    db::NamedValues v{{QStringLiteral("N"), nom}, {QStringLiteral("C"), parRib ? rib : iban}};
    // The M value is added on the same condition as its placeholder in the text above. The two
    // tests must be changed together.
    if (modePaiementId != 0) v.push_back({QStringLiteral("M"), modePaiementId});
    try {
        return db::ScalarInteger(conn(), sql, v, 0);
    } catch (const db::DbError& e) {
        main_.Log('I', kPrefixe + QStringLiteral("Erreur lors de la recherche d'un fournisseur : ") + messageDe(e),
                  QStringLiteral("TdmFournisseurs.RechercheFournisseurRMR"));
        // Logged and then passed on unchanged, so that the caller does not take a failed search
        // for the 0 of an unknown supplier.
        throw;
    }
}

// Concerns the session's establishment alone: the same supplier may have a row for another one.
// ecrireTravailleAvec uses the answer to choose between update and insert, and handles the
// database error itself.
bool TdmFournisseurs::TravailleAvecExiste(std::int64_t id) {
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = :F AND "
                                     "ETABLISSEMENT_ID = :E"),
                      {{QStringLiteral("F"), static_cast<long long>(id)},
                       {QStringLiteral("E"), session_.etablissementId}});
}

// Looks for payments and cancelled mandates in all establishments. The LIMIT applies to the whole
// union, so one row from either table is enough. A failed read is logged and answered with false,
// which therefore means none found or not readable.
bool TdmFournisseurs::FournisseurEnLiquidation(std::int64_t id) {
    try {
        return db::Exists(conn(),
                          QStringLiteral("SELECT 1 FROM LIQUIDATIONS WHERE FOURNISSEUR_ID = :F UNION ALL "
                                         "SELECT 1 FROM MANDATS_EXTOURNES WHERE FOURNISSEUR_ID = :F LIMIT 1"),
                          {{QStringLiteral("F"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec au contrôle de liquidation sur un fournisseur [") +
                           messageDe(e) + QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.FournisseurEnLiquidation"));
        return false;
    }
}

// Same contract as FournisseurEnLiquidation, applied to commitments: all establishments, and false
// after a logged read error.
bool TdmFournisseurs::FournisseurEnEngagement(std::int64_t id) {
    try {
        return db::Exists(conn(), QStringLiteral("SELECT 1 FROM ENGAGEMENTS WHERE FOURNISSEUR_ID = :F LIMIT 1"),
                          {{QStringLiteral("F"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec au contrôle de engagement sur un fournisseur [") +
                           messageDe(e) + QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.FournisseurEnEngagement"));
        return false;
    }
}

// Limited to the session's establishment, and to payments that already carry a mandate. A read
// error is not caught here, so false does mean that no such payment was found.
bool TdmFournisseurs::ExisteLiquidationMandatee(std::int64_t id) {
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM LIQUIDATIONS WHERE FOURNISSEUR_ID = :F AND ETABLISSEMENT_ID = :E "
                                     "AND MANDAT_ID IS NOT NULL LIMIT 1"),
                      {{QStringLiteral("F"), static_cast<long long>(id)},
                       {QStringLiteral("E"), session_.etablissementId}});
}

// The counterpart of ExisteLiquidationMandatee for repayments that already carry an order, with
// the same limit to the establishment and the same handling of errors.
bool TdmFournisseurs::ExisteReversementOrdonnance(std::int64_t id) {
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM REVERSEMENTS WHERE FOURNISSEUR_ID = :F AND ETABLISSEMENT_ID = :E "
                                     "AND ORDRE_REVERSEMENT_ID IS NOT NULL LIMIT 1"),
                      {{QStringLiteral("F"), static_cast<long long>(id)},
                       {QStringLiteral("E"), session_.etablissementId}});
}

// Asks the opposite question: is there a mandate whose slip has no transfer yet? One is enough for
// false. A supplier without mandates gives true, and a mandate not yet on a slip is not counted,
// since the inner joins drop it. All establishments are searched.
bool TdmFournisseurs::MandatsTransferes(std::int64_t id) {
    return !db::Exists(conn(),
                       QStringLiteral("SELECT 1 FROM LIQUIDATIONS LI JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                                      "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID WHERE "
                                      "B.TRANSFERT_ECRITURE_ID IS NULL AND LI.FOURNISSEUR_ID = :F LIMIT 1"),
                       {{QStringLiteral("F"), static_cast<long long>(id)}});
}

// The number is trimmed and put in upper case, and the stored one is upper-cased in the query, so
// " fa12 " clashes with a stored "Fa12". The payment being edited is excluded by its id, and the
// same number at another supplier is no clash.
bool TdmFournisseurs::NoFactureUnique(const QString& numero, std::int64_t liquidationId, std::int64_t fournisseurId) {
    return !db::Exists(conn(),
                       QStringLiteral("SELECT 1 FROM LIQUIDATIONS WHERE UPPER(NO_FACTURE) = :N AND FOURNISSEUR_ID = :F "
                                      "AND LIQUIDATION_ID <> :L LIMIT 1"),
                       {{QStringLiteral("N"), numero.trimmed().toUpper()},
                        {QStringLiteral("F"), static_cast<long long>(fournisseurId)},
                        {QStringLiteral("L"), static_cast<long long>(liquidationId)}});
}

// Limited to payments made to this payee for this supplier, whereas ALiquidations in the cache
// counts the payee's payments for all suppliers.
bool TdmFournisseurs::TiersSansLiquidation(std::int64_t fournisseurId, std::int64_t tiersId) {
    return !db::Exists(conn(),
                       QStringLiteral("SELECT 1 FROM LIQUIDATIONS WHERE FOURNISSEUR_ID = :F AND TIERS_ID = :T LIMIT 1"),
                       {{QStringLiteral("F"), static_cast<long long>(fournisseurId)},
                        {QStringLiteral("T"), static_cast<long long>(tiersId)}});
}

// For a type other than 1 the answer is false without asking the base. Otherwise the stored
// procedure leaves its result in @OK, and a value of 0 or less means the supplier can be deleted:
// 0 gives true, 1 gives false.
bool TdmFournisseurs::supprimable(std::int64_t id, int type) {
    if (type != 1) return false;
    try {
        db::Run(conn(), QStringLiteral("CALL FOURNISSEUR_SUPPRIMABLE(:FRS, @OK)"),
                {{QStringLiteral("FRS"), static_cast<long long>(id)}});
        // A user variable lives in one database session, so this read must go through the same
        // connection as the CALL before it. The cast makes the variable come back as an integer.
        return db::ScalarInteger(conn(), QStringLiteral("SELECT CAST(@OK AS SIGNED)")) <= 0;
    } catch (const std::exception& e) {
        main_.Log('W', QStringLiteral("Erreur lors du contrôle du fournisseur : ") + messageDe(e),
                  QStringLiteral("TdmFournisseurs.supprimable"));
        // Thrown rather than answered with false, so a failed check is not mistaken for a refusal.
        // The details go to the log, and the user gets the short sentence.
        throw EQorError(QStringLiteral("Erreur lors du contrôle du fournisseur"));
    }
}

bool TdmFournisseurs::SupprimerFournisseur(std::int64_t id) {
    // Uses a guard of its own, not the editing transaction. A refusal or an exception leaves the
    // function before Commit, so the deletion is done whole or not at all. False means refused by
    // the check; a failure of the procedure reaches the caller as an exception.
    TransactionGuard t(main_, true);
    // The window's check was made before: made again here, its reads locking what they count.
    if (!supprimable(id, 1)) return false;
    db::Run(conn(), QStringLiteral("CALL supprime_fournisseur(:FRS)"),
            {{QStringLiteral("FRS"), static_cast<long long>(id)}});
    t.Commit();
    return true;
}

namespace {

// Reopens one of the same-bank-account look-ups with its values; true when it found a row.
bool Rouvrir(db::Query& q, const db::NamedValues& valeurs) {
    // The query is closed before new values are bound, then left open on purpose: MemeCompte gives
    // access to its rows after the test.
    q.Close();
    db::Bind(q, valeurs);
    q.Open();
    return !q.IsEmpty();
}

// The payees that hold the bank account `colonne` ("RIB" or "IBAN", a constant), other than the
// payee named `nom` unless that name is the blank of a payee not yet named.
bool TiersMemeCompte(db::Query& q, const char* colonne, const QString& nom, const QString& valeur) {
    // The column name serves both as column and as placeholder. Qt's arg replaces every %1 with
    // the same text, so "IBAN" gives "R.IBAN = :IBAN". A column name cannot be bound as a value,
    // which is why it is pasted into the text and has to remain a constant.
    const QString c = QString::fromLatin1(colonne);
    // A single space is the name of a payee not yet named; excluding it would serve no purpose.
    // The exclusion goes by name, not id, so payees that share the name are left out together.
    const bool exclure = nom != QLatin1String(" ");
    // Closed before its SQL is replaced, since it may still be open from the previous test.
    q.Close();
    q.SetSQL(QStringLiteral("SELECT T.RAISON_SOCIALE, T.VILLE FROM TIERS T JOIN RECOUVRE R ON R.TIERS_ID = "
                            "T.TIERS_ID WHERE R.%1 = :%1").arg(c) +
             (exclure ? QStringLiteral(" AND T.RAISON_SOCIALE <> :RAISON_SOCIALE") : QString()));
    db::NamedValues v{{c, valeur}};
    // Bound under the same condition as its clause in the SQL, so values and placeholders match.
    if (exclure) v.push_back({QStringLiteral("RAISON_SOCIALE"), nom});
    return Rouvrir(q, v);
}

}  // namespace

// Besides the answer, this leaves the other holders of the account in memeRibF_ for MemeCompte to
// show. The next call replaces them.
bool TdmFournisseurs::ExisteFournisseurMemeRIB(std::int64_t id, const QString& rib) {
    return Rouvrir(*memeRibF_, {{QStringLiteral("RIB"), rib}, {QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(id)}});
}

// Same as the RIB test, on the IBAN query, so the results of the two tests can be consulted side
// by side.
bool TdmFournisseurs::ExisteFournisseurMemeIBAN(std::int64_t id, const QString& iban) {
    return Rouvrir(*memeIbanF_,
                   {{QStringLiteral("IBAN"), iban}, {QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(id)}});
}

// Looks among payees linked to any supplier, since the account is held by the link in RECOUVRE.
// The rows found stay open for MemeCompte.
bool TdmFournisseurs::ExisteTiersMemeRIB(const QString& nom, const QString& rib) {
    return TiersMemeCompte(*memeRibT_, "RIB", nom, rib);
}

bool TdmFournisseurs::ExisteTiersMemeIBAN(const QString& nom, const QString& iban) {
    return TiersMemeCompte(*memeIbanT_, "IBAN", nom, iban);
}

// Returns the query as the last matching Existe... call left it, so that call must come first; the
// payee queries do not even have SQL before it. 'T' selects the payees and any other value the
// suppliers. The reference points to a query owned by this module, whose rows change at the next
// test.
db::Query& TdmFournisseurs::MemeCompte(QChar genre, bool iban) {
    if (genre == QLatin1Char('T')) return iban ? *memeIbanT_ : *memeRibT_;
    return iban ? *memeIbanF_ : *memeRibF_;
}

// Name and town together identify a payee; -1 means none, and among duplicates the lowest id is
// taken. IFNULL is needed because a NULL town would satisfy no equality. AjoutTiers relies on the
// negative result to fail its save.
std::int64_t TdmFournisseurs::GetIdTiers(const QString& nom, const QString& ville) {
    try {
        return db::ScalarInteger(conn(),
                                 QStringLiteral("SELECT TIERS_ID FROM TIERS WHERE RAISON_SOCIALE = :N AND "
                                                "IFNULL(VILLE, '') = :V ORDER BY TIERS_ID LIMIT 1"),
                                 {{QStringLiteral("N"), nom}, {QStringLiteral("V"), ville}}, -1);
    } catch (const db::DbError&) {
        throw EConcurrence(modifieParAutre());
    }
}

// ---- payment modes and payee cache ----

void TdmFournisseurs::ListeModePaiement() {
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT * FROM MODES_PAIEMENTS ORDER BY MODE_PAIEMENT_ID"));
        // Filled apart and moved into ModesPaiement once the reading is complete, so an error
        // halfway keeps the previous list. Such an error is logged and not thrown. The list is
        // also what ClassementDuMode reads when bank details are judged at a save, so it has to be
        // loaded by then.
        qor::pilvo::suppliers::TabModesPaiement modes;
        for (q->First(); !q->Eof(); q->Next())
            modes.push_back({q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger(),
                             q->FieldByName(QStringLiteral("LIBELLE")).AsString().left(30),
                             q->FieldByName(QStringLiteral("CLASSEMENT_SUR_PLACE")).AsInteger()});
        ModesPaiement = std::move(modes);
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à la lecture des modes de paiements [") + messageDe(e) +
                           QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.ListeModePaiement"));
    }
}

void TdmFournisseurs::ListeDeTousLesTiers(std::int64_t fournisseurId) {
    // Rebuilds the cache with all payees of the base, linked or not. The outer join adds the bank
    // details of the link with this supplier, and leaves them NULL for the others. Rebuilding
    // replaces the entries, so state letters not yet saved are lost.
    try {
        auto q = db::OpenStatement(
            conn(),
            QStringLiteral("SELECT T.TIERS_ID, R.MODE_PAIEMENT_ID, R.DOMICILIATION, R.RIB, T.RAISON_SOCIALE, T.VILLE, "
                           "(SELECT COUNT(*) FROM LIQUIDATIONS WHERE TIERS_ID = T.TIERS_ID) AS DECOMPTE, R.SEPA, "
                           "R.IBAN, R.BIC FROM TIERS T LEFT JOIN RECOUVRE R ON R.TIERS_ID = T.TIERS_ID AND "
                           "R.FOURNISSEUR_ID = :FOURNISSEUR_ID ORDER BY T.RAISON_SOCIALE"),
            {{QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId)}});
        qor::pilvo::suppliers::TabTiers tiers;
        for (q->First(); !q->Eof(); q->Next()) {
            TTypeTiers t;
            const auto s = [&q](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsString(); };
            t.TiersId = q->FieldByName(QStringLiteral("TIERS_ID")).AsLargeInt();
            t.RaisonSociale = s("RAISON_SOCIALE");
            t.Ville = s("VILLE");
            // -1 covers both a payee without link and a link without mode. The difference is
            // carried by Lie, which ListeDesTiersDuFournisseur sets.
            t.ModePaiementId = q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).IsNull()
                                   ? -1
                                   : q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger();
            t.Domiciliation = s("DOMICILIATION");
            // The loop that follows removes trailing spaces and keeps leading ones: " 123  "
            // becomes " 123". IBAN and BIC further down are trimmed at both ends.
            t.Rib = s("RIB");
            while (t.Rib.endsWith(QLatin1Char(' '))) t.Rib.chop(1);
            // Counts payments to this payee across all suppliers, not just the one being loaded.
            t.ALiquidations = q->FieldByName(QStringLiteral("DECOMPTE")).AsInteger() > 0;
            t.Sepa = s("SEPA");
            t.Iban = s("IBAN").trimmed();
            t.Bic = s("BIC").trimmed();
            tiers.push_back(std::move(t));
        }
        // Replaced once the whole reading has succeeded. On error the former list stays in place,
        // and the exception below stops the look-up.
        Tiers = std::move(tiers);
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à la lecture de tous les tiers [") + messageDe(e) +
                           QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.ListeDeTousLesTiers"));
        throw EQorError(QStringLiteral("Echec à la lecture de tous les tiers"));
    }
}

void TdmFournisseurs::ListeDesTiersDuFournisseur(std::int64_t fournisseurId) {
    // Second pass over the cache: entries whose payee is linked to the supplier get Lie 'O'. It
    // adds nothing and resets nothing, so it needs a list freshly built by ListeDeTousLesTiers. An
    // error is logged without stopping the look-up.
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT R.TIERS_ID FROM RECOUVRE R WHERE R.FOURNISSEUR_ID = "
                                                          ":FOURNISSEUR_ID"),
                                   {{QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId)}});
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t id = q->FieldByName(QStringLiteral("TIERS_ID")).AsLargeInt();
            // The search stops at the first entry with this id, and an id missing from the cache
            // is skipped.
            for (TTypeTiers& t : Tiers)
                if (t.TiersId == id) {
                    t.Lie = QLatin1Char('O');
                    break;
                }
        }
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à la lecture des tiers du fournisseur [") + messageDe(e) +
                           QStringLiteral("]."),
                  QStringLiteral("ListeDesTiersDuFournisseur"));
    }
}

// ---- writes ----

long long TdmFournisseurs::GenIdFournisseur() {
    // Draws the number through a function of the database, so that workstations share one
    // sequence. It returns -1 when there is no row, or after logging an error.
    try {
        return db::ScalarInteger(conn(), QStringLiteral("SELECT GEN_ID_FOURNISSEUR() AS ID"), {}, -1);
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec au tirage du numéro de fournisseur [") + messageDe(e) +
                           QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.GenIdFournisseur"));
        return -1;
    }
}

// Writes the supplier's own row, by insertion or by update, from one common set of values.
// DATE_MAJ receives the session's working date, not the date held in f. It neither opens nor
// commits a transaction: that is up to the caller.
void TdmFournisseurs::ecrireFournisseur(TFournisseur& f, bool creation) {
    // SEPA applies when it is active for the whole base or flagged on the supplier. The row then
    // gets SEPA 'O' and a NULL RIB, even if f.Rib is filled. With the base setting active and
    // f.Sepa at "N", the row still gets 'O'; with the setting off and "N", it gets 'N' and keeps
    // its RIB. f itself is not changed.
    const bool sepa = sepaActif_ || f.Sepa == QLatin1String("O");
    db::NamedValues v{
        {QStringLiteral("ID"), static_cast<long long>(f.FournisseurId)},
        {QStringLiteral("MODE"), modeOuNul(f.ModePaiementId)},
        {QStringLiteral("RS"), f.RaisonSociale},
        {QStringLiteral("COM"), f.Commentaire},
        {QStringLiteral("CONTACT"), f.Contact},
        {QStringLiteral("DMAJ"), session_.dateTravail},
        {QStringLiteral("ALIM"), f.Alimentaire},
        {QStringLiteral("DEMAT"), f.Dematerialise},
        {QStringLiteral("IDENT"), f.Identifiant},
        {QStringLiteral("DOM"), f.Domiciliation},
        {QStringLiteral("RIB"), sepa ? db::Value() : texteOuNul(f.Rib)},
        {QStringLiteral("RIBOK"), f.RibOk},
        {QStringLiteral("A1"), f.Adresse1},
        {QStringLiteral("A2"), f.Adresse2},
        {QStringLiteral("CP"), f.CodePostal},
        {QStringLiteral("VILLE"), f.Ville},
        {QStringLiteral("FAX"), f.Telecopie},
        {QStringLiteral("TEL"), f.Telephone},
        {QStringLiteral("MAIL"), f.Email},
        {QStringLiteral("SEPA"), sepa ? QStringLiteral("O") : QStringLiteral("N")},
        {QStringLiteral("BIC"), texteOuNul(f.Bic)},
        {QStringLiteral("IBAN"), texteOuNul(f.Iban)},
    };
    try {
        if (creation) {
            // NUMERO and VAVUV_AVANCE are written at creation alone. The UPDATE below does not
            // mention them, so they are added to the values just for the INSERT.
            v.push_back({QStringLiteral("NUMERO"), f.Numero});
            v.push_back({QStringLiteral("VAVUV"), texteOuNul(f.VavuvAvance)});
            db::Run(conn(),
                    QStringLiteral("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, MODE_PAIEMENT_ID, NUMERO, RAISON_SOCIALE, "
                                   "COMMENTAIRE, CONTACT, DATE_MAJ, ALIMENTAIRE, DEMATERIALISE, IDENTIFIANT, "
                                   "TRANSFERT_APPLICATION_EXTERNE, DOMICILIATION, RIB, RIB_OK, ADRESSE1, ADRESSE2, "
                                   "CODE_POSTAL, VILLE, TELECOPIE, TELEPHONE, EMAIL, SEPA, BIC, IBAN, VAVUV_AVANCE) "
                                   "VALUES (:ID, :MODE, :NUMERO, :RS, :COM, :CONTACT, :DMAJ, :ALIM, :DEMAT, :IDENT, "
                                   "'N', :DOM, :RIB, :RIBOK, :A1, :A2, :CP, :VILLE, :FAX, :TEL, :MAIL, :SEPA, :BIC, "
                                   ":IBAN, :VAVUV)"),
                    v);
        } else {
            const auto n = db::Run(
                conn(),
                QStringLiteral("UPDATE FOURNISSEURS SET MODE_PAIEMENT_ID = :MODE, RAISON_SOCIALE = :RS, COMMENTAIRE = "
                               ":COM, CONTACT = :CONTACT, DATE_MAJ = :DMAJ, ALIMENTAIRE = :ALIM, DEMATERIALISE = "
                               ":DEMAT, IDENTIFIANT = :IDENT, DOMICILIATION = :DOM, RIB = :RIB, RIB_OK = :RIBOK, "
                               "ADRESSE1 = :A1, ADRESSE2 = :A2, CODE_POSTAL = :CP, VILLE = :VILLE, TELECOPIE = :FAX, "
                               "TELEPHONE = :TEL, EMAIL = :MAIL, SEPA = :SEPA, BIC = :BIC, IBAN = :IBAN WHERE "
                               "FOURNISSEUR_ID = :ID"),
                v);
            // An update that reports no row is taken to mean that the supplier was deleted
            // meanwhile, and gets its own exception so the user is told so.
            if (n == 0) throw EFournisseurSupprime();
        }
    } catch (const db::DbError& e) {
        // The same text goes to the log and to the exception, with the supplier's name and the
        // database message, and its wording tells insertion from update.
        const QString texte = kPrefixe +
                              (creation ? QStringLiteral("Echec à l'insertion du fournisseur ")
                                        : QStringLiteral("Echec à la mise à jour du fournisseur ")) +
                              f.RaisonSociale + QStringLiteral(" [") + messageDe(e) + QStringLiteral("].");
        main_.Log('W', texte,
                  creation ? QStringLiteral("TfrmDetailFournisseur.InsFournisseur")
                           : QStringLiteral("TfrmFournisseurs.MajFournisseur"));
        throw EDBMAJImpossible(texte);
    }
}

void TdmFournisseurs::ecrireTravailleAvec(const TFournisseur& f) {
    // Brings the row of this supplier and establishment up to date. An existing row is updated
    // even if threshold and reference are now empty. Without a row, one is created when there is
    // something to keep: threshold 0 with no reference writes nothing, threshold 0 with reference
    // "C12" inserts.
    bool ok = true;
    bool existe = false;
    try {
        existe = TravailleAvecExiste(f.FournisseurId);
    } catch (const db::DbError& e) {
        const QString texte = QStringLiteral("Echec lors de l'accès à la table FOURNISSEUR_TRAVAILLE_AVEC");
        main_.Log('W', kPrefixe + texte, messageDe(e) + QStringLiteral(" TfrmDetailFournisseur.TravailleAvecFournisseurExiste"));
        throw EDBMAJImpossible(texte);
    }
    if (existe)
        ok = MajFournisseurTravailleAvec(f.FournisseurId, f.ReferenceClient, f.Seuil);
    else if (!(f.Seuil == Currency() && f.ReferenceClient.isEmpty()))
        ok = InsereFournisseurTravailleAvec(f.FournisseurId, f.ReferenceClient, f.Seuil);
    // The two writers return false after logging. Here this becomes an exception, without which
    // Creer and Modifier would go on and commit an incomplete record.
    if (!ok) throw EDBMAJImpossible(QStringLiteral("Echec lors de l'accès à la table FOURNISSEUR_TRAVAILLE_AVEC"));
}

QString TdmFournisseurs::Creer(TFournisseur& f) {
    // An editing the window has already begun is continued; otherwise one is opened here. Either
    // way it is closed when the method ends, by commit or by reset.
    if (!edition_) CommencerEdition();
    try {
        // Id and number are drawn first, since the rows that follow carry them. The supplier row
        // then has to precede the other two steps: the establishment row copies its NUMERO from
        // it, and the payee links refer to its id.
        f.FournisseurId = main_.GetNewId();
        f.Numero = CodeFournisseur(GenIdFournisseur());
        ecrireFournisseur(f, true);
        ecrireTravailleAvec(f);
        EnregistrerTiers(f.FournisseurId);
        valider();
    } catch (...) {
        // Whatever failed, nothing is committed, and f goes back to having neither id nor number,
        // so the caller does not hold the identity of a supplier that was not saved.
        edition_.reset();
        f.FournisseurId = 0;
        f.Numero.clear();
        throw;
    }
    return f.Numero;
}

void TdmFournisseurs::Modifier(TFournisseur& f) {
    // The checks and writes below have to share one transaction, so that locks taken by the
    // comparison still hold when the rows are written.
    if (!edition_) CommencerEdition();
    try {
        // Tested ahead of the fingerprint so that a deleted supplier gets its own message instead
        // of the general one about a concurrent change.
        if (GetIdParNumero(f.Numero) == 0) throw EFournisseurSupprime();
        // The window stays open for minutes: what it loaded is compared under lock, so another
        // workstation's save meanwhile is refused here rather than overwritten; told as every
        // concurrent change of this module is.
        try {
            // Has to run before the first write, which would itself change the rows compared. A
            // fingerprint taken for another supplier is not used: a null pointer is passed in its
            // place.
            EmpreinteEnregistrement::VerifierModification(
                conn(), empreinteId_ == f.FournisseurId ? &empreinte_ : nullptr, modifieParAutre());
        } catch (const EEnregistrementModifie& e) {
            throw EConcurrence(e.Message());
        }
        ecrireFournisseur(f, false);
        ecrireTravailleAvec(f);
        EnregistrerTiers(f.FournisseurId);
        // Read after the writes but before the commit, so it describes this save and not one made
        // by another workstation just after it.
        const QByteArray apres = empreinte_.Relire(conn());
        valider();
        // Adopted once the commit has succeeded. Had valider thrown, the old fingerprint would
        // remain, still matching what the base holds. The next Modifier compares against the state
        // saved here.
        empreinte_.Adopter(apres);
    } catch (...) {
        edition_.reset();
        throw;
    }
}

std::int64_t TdmFournisseurs::InsereFournisseur(TFournisseur& f) {
    // Creates the supplier row alone, with no establishment row and no payees. Unlike Creer it
    // neither opens nor commits a transaction, so the caller decides what it is grouped with.
    // ModesPaiement must be loaded beforehand, because RibOk is computed from the mode's
    // classification.
    try {
        f.FournisseurId = main_.GetNewId();
        f.Numero = CodeFournisseur(GenIdFournisseur());
        // The windows judge the bank details on the mode's classification; so does this creation.
        f.RibOk = RibOkFournisseur(session_.codeMetropole, ClassementDuMode(ModesPaiement, f.ModePaiementId), f.Rib,
                                   f.Iban, f.Domiciliation);
        ecrireFournisseur(f, true);
        return f.FournisseurId;
    } catch (const std::exception& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Erreur à la création d'un fournisseur : ") + messageDe(e),
                  QStringLiteral("TdmFournisseurs.InsereFournisseur"));
        // The detailed cause is in the log; the caller gets one general exception type whatever
        // step failed.
        throw EDBMAJImpossible(QStringLiteral("Erreur à la création d'un fournisseur"));
    }
}

bool TdmFournisseurs::InsereFournisseurTravailleAvec(std::int64_t id, const QString& reference, Currency seuil) {
    try {
        // INSERT ... SELECT copies NUMERO from the supplier's row, which must therefore be written
        // first. If that row is missing the statement inserts nothing and raises no error, so true
        // means that the statement ran, not that a row was added.
        db::Run(conn(),
                QStringLiteral("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (FOURNISSEUR_ID, NUMERO, SEUIL, REFERENCE_CLIENT, "
                               "ETABLISSEMENT_ID) SELECT FOURNISSEUR_ID, NUMERO, :S, :R, :E FROM FOURNISSEURS WHERE "
                               "FOURNISSEUR_ID = :F"),
                {{QStringLiteral("F"), static_cast<long long>(id)},
                 {QStringLiteral("S"), seuil},
                 {QStringLiteral("R"), reference},
                 {QStringLiteral("E"), session_.etablissementId}});
        return true;
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à l'insertion du fournisseur dans Fournisseur Travaille avec [") +
                           messageDe(e) + QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.InsereFournisseurTravailleAvec"));
        return false;
    }
}

bool TdmFournisseurs::MajFournisseurTravailleAvec(std::int64_t id, const QString& reference, Currency seuil) {
    try {
        // True means that no database error occurred, even if no row matched. This is why
        // ecrireTravailleAvec checks that the row exists before choosing this path.
        db::Run(conn(),
                QStringLiteral("UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET SEUIL = :S, REFERENCE_CLIENT = :R WHERE "
                               "FOURNISSEUR_ID = :F AND ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("F"), static_cast<long long>(id)},
                 {QStringLiteral("S"), seuil},
                 {QStringLiteral("R"), reference},
                 {QStringLiteral("E"), session_.etablissementId}});
        return true;
    } catch (const db::DbError& e) {
        main_.Log('W', kPrefixe +
                           QStringLiteral("Echec à la mise à jour du fournisseur dans Fournisseur Travaille avec [") +
                           messageDe(e) + QStringLiteral("]."),
                  QStringLiteral("TdmFournisseurs.InsereFournisseurTravailleAvec"));
        return false;
    }
}

namespace {

// Common parameters for the statements that write a link in RECOUVRE; the names must match the
// placeholders in ReferenceTiers and ModifTiers. RIB_OK is computed again at each write from the
// mode's classification and the bank details, so it follows any change to them. An absent mode is
// written as NULL, while the texts go in as they are.
db::NamedValues valeursLien(const TTypeTiers& e, std::int64_t fournisseurId, const qor::pilvo::suppliers::TabModesPaiement& modes) {
    const int c = ClassementDuMode(modes, e.ModePaiementId);
    return {{QStringLiteral("F"), static_cast<long long>(fournisseurId)},
            {QStringLiteral("T"), static_cast<long long>(e.TiersId)},
            {QStringLiteral("MODE"), modeOuNul(e.ModePaiementId)},
            {QStringLiteral("DOM"), e.Domiciliation},
            {QStringLiteral("RIB"), e.Rib},
            {QStringLiteral("RIBOK"), RibOkTiers(c, e.Sepa, e.Rib, e.Iban, e.Domiciliation)},
            {QStringLiteral("SEPA"), e.Sepa},
            {QStringLiteral("IBAN"), e.Iban},
            {QStringLiteral("BIC"), e.Bic}};
}

}  // namespace

void TdmFournisseurs::AjoutTiers(size_t index, std::int64_t fournisseurId) {
    // Taken by reference because TiersId may be replaced below. The entry must already carry its
    // id, since none is drawn here. An index out of range throws.
    TTypeTiers& e = Tiers.at(index);
    try {
        db::Run(conn(), QStringLiteral("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (:ID, :N, :V)"),
                {{QStringLiteral("ID"), static_cast<long long>(e.TiersId)},
                 {QStringLiteral("N"), e.RaisonSociale},
                 {QStringLiteral("V"), e.Ville}});
    } catch (const db::DbError& ex) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à l'insertion  du tiers ") + e.RaisonSociale +
                           QStringLiteral(" [") + messageDe(ex) + QStringLiteral("]"),
                  QStringLiteral("TdmFournisseurs.AjoutTiers"));
        // A payee of the same name and town already in the base is linked instead; none: the save fails.
        const std::int64_t existant = GetIdTiers(e.RaisonSociale, e.Ville);
        if (existant < 0)
            throw EDBMAJImpossible(QStringLiteral("Echec à l'insertion du tiers ") + e.RaisonSociale);
        // Stored in the cache before ReferenceTiers reads the entry again by index. If the payee
        // was to be created as 900 and the base already holds the same name and town as 412, the
        // link is made to 412.
        e.TiersId = existant;
    }
    ReferenceTiers(index, fournisseurId);
}

// The lock lasts until the transaction ends, so it has an effect beyond this read only inside an
// open one.
bool TdmFournisseurs::TiersPresent(std::int64_t tiersId) {
    // A shared lock: the payee cannot be deleted by another workstation until this save ends.
    return db::Exists(conn(), QStringLiteral("SELECT 1 FROM TIERS WHERE TIERS_ID = :T LOCK IN SHARE MODE"),
                      {{QStringLiteral("T"), static_cast<long long>(tiersId)}});
}

void TdmFournisseurs::ReferenceTiers(size_t index, std::int64_t fournisseurId) {
    // Adds the link and leaves the payee's own row untouched. It serves both a payee just created
    // by AjoutTiers and one picked from the base.
    const TTypeTiers& e = Tiers.at(index);
    // A link to a payee the base does not hold would be a link to nobody: the save fails whole.
    if (!TiersPresent(e.TiersId)) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec au référencement dans la table recouvre pour le tiers ") +
                           e.RaisonSociale + QStringLiteral(" [tiers absent]"),
                  QStringLiteral("TdmFournisseurs.ReferenceTiers"));
        throw EDBMAJImpossible(QStringLiteral("Echec au référencement dans la table recouvre pour le tiers ") +
                               e.RaisonSociale);
    }
    try {
        // A plain INSERT, for a link that is not there yet. A refusal by the base is logged and
        // stops the save, whereas ModifTiers overwrites an existing link.
        db::Run(conn(),
                QStringLiteral("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, DOMICILIATION, RIB, "
                               "RIB_OK, SEPA, IBAN, BIC) VALUES (:F, :T, :MODE, :DOM, :RIB, :RIBOK, :SEPA, :IBAN, :BIC)"),
                valeursLien(e, fournisseurId, ModesPaiement));
    } catch (const db::DbError& ex) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec au référencement dans la table recouvre pour le tiers ") +
                           e.RaisonSociale + QStringLiteral(" [") + messageDe(ex) + QStringLiteral("]"),
                  QStringLiteral("TdmFournisseurs.ReferenceTiers"));
        throw EDBMAJImpossible(QStringLiteral("Echec au référencement dans la table recouvre pour le tiers ") +
                               e.RaisonSociale);
    }
}

void TdmFournisseurs::ModifTiers(size_t index, std::int64_t fournisseurId) {
    const TTypeTiers& e = Tiers.at(index);
    try {
        // The payee's row is shared: a new name or town shows for each supplier linked to it, not
        // just this one. The link, written afterwards, belongs to this supplier alone.
        db::Run(conn(), QStringLiteral("UPDATE TIERS SET RAISON_SOCIALE = :N, VILLE = :V WHERE TIERS_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(e.TiersId)},
                 {QStringLiteral("N"), e.RaisonSociale},
                 {QStringLiteral("V"), e.Ville}});
    } catch (const db::DbError& ex) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à la mise à jour du tiers ") + e.RaisonSociale +
                           QStringLiteral(" [") + messageDe(ex) + QStringLiteral("]"),
                  QStringLiteral("TdmFournisseurs.ModifTiers"));
        throw EDBMAJImpossible(QStringLiteral("Echec à la mise à jour du tiers ") + e.RaisonSociale);
    }
    try {
        // A payee picked again after his link was removed in the same editing: the link is written back.
        db::Run(conn(),
                QStringLiteral("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, DOMICILIATION, RIB, "
                               "RIB_OK, SEPA, IBAN, BIC) VALUES (:F, :T, :MODE, :DOM, :RIB, :RIBOK, :SEPA, :IBAN, :BIC) "
                               "ON DUPLICATE KEY UPDATE MODE_PAIEMENT_ID = VALUES(MODE_PAIEMENT_ID), DOMICILIATION = "
                               "VALUES(DOMICILIATION), RIB = VALUES(RIB), RIB_OK = VALUES(RIB_OK), SEPA = VALUES(SEPA), "
                               "IBAN = VALUES(IBAN), BIC = VALUES(BIC)"),
                valeursLien(e, fournisseurId, ModesPaiement));
    } catch (const db::DbError& ex) {
        main_.Log('W', kPrefixe + QStringLiteral("Echec à la mise à jour de recouvre ") + e.RaisonSociale +
                           QStringLiteral(" [") + messageDe(ex) + QStringLiteral("]"),
                  QStringLiteral("TdmFournisseurs.ModifTiers"));
        throw EDBMAJImpossible(QStringLiteral("Echec à la mise à jour de recouvre ") + e.RaisonSociale);
    }
}

void TdmFournisseurs::SupprimerTiers(size_t index, std::int64_t fournisseurId) {
    // The procedure gets both ids, the payee's and the supplier's. Errors are not caught here:
    // they rise to Creer or Modifier, which drop the transaction. The entry itself remains in the
    // cache.
    db::Run(conn(), QStringLiteral("CALL SUPPRIME_TIERS(:TIERS, :FOURNISSEUR)"),
            {{QStringLiteral("TIERS"), static_cast<long long>(Tiers.at(index).TiersId)},
             {QStringLiteral("FOURNISSEUR"), static_cast<long long>(fournisseurId)}});
}

// Plays the pending changes of the cache in list order, inside the caller's transaction. The first
// exception ends the loop, and the caller then abandons what was already written.
void TdmFournisseurs::EnregistrerTiers(std::int64_t fournisseurId) {
    for (size_t i = 0; i < Tiers.size(); ++i) {
        // 'A' creates the payee and its link, 'M' updates both, 'K' links a payee already in the
        // base, 'S' removes. Another letter means nothing to write: with states K, blank, S, entry
        // 0 is linked, entry 1 skipped and entry 2 removed. The index is passed rather than a
        // copy, because AjoutTiers may change the entry's id.
        switch (Tiers[i].Etat.unicode()) {
            case 'A': AjoutTiers(i, fournisseurId); break;
            case 'M': ModifTiers(i, fournisseurId); break;
            case 'K': ReferenceTiers(i, fournisseurId); break;
            case 'S': SupprimerTiers(i, fournisseurId); break;
            default: break;
        }
    }
}

}  // namespace qor::pilvo::suppliers
