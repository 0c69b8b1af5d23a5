/*
 * Replaces the receivables of one cash office with those of a transfer zip. ControlerPage0 finds,
 * unzips and checks the set, and leaves the result in situation_, jeu_, zip_ and empreinte_;
 * Imprimer reports on it and Executer writes it in a single transaction. Executer needs a
 * successful check first, which it recognises by a non-empty situation_. The loops over
 * jeu_.lignes see a new receivable when CANUM differs from the row before, so the rows of one
 * receivable must stay next to each other.
 */
#include "vavuv/receptions/receivables_reception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "vavuv/receptions/receivables_report.h"

namespace qor::vavuv::receptions {

namespace {

const QString kTag = QStringLiteral("TfrmAssistantReceptionCreances.ControlePage0");

// Hashes through the open device, so the zip is never held whole in memory here. The result is 64
// hexadecimal characters, or an empty string when the file cannot be opened: the caller gets no
// exception.
QString empreinteFichier(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// Keeps an invalid QDate from being bound as a date: a default db::Value goes in its place.
db::Value dateOuNull(const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(); }

// Rows of one table inserted a block at a time: one statement of up to kBloc rows, every value a
// bound parameter.
class Insertions {
  public:
    // The parameters of a full block depend on the table: 25 rows of 17 columns make 425 for the
    // receivables, 25 rows of 4 make 100 for the due dates.
    static constexpr int kBloc = 25;
    // `avant`: the table whose waiting rows these name, written first.
    Insertions(db::Connection& c, QString table, QStringList colonnes, Insertions* avant = nullptr)
        : c_(c), table_(std::move(table)), colonnes_(std::move(colonnes)), avant_(avant) {}
    // The values must come in the order of colonnes_ and be as many, because Vider reads one per
    // column without checking the length of the row. The 25th waiting row triggers the write. No
    // destructor writes what is left, so the last partial block needs an explicit Vider.
    void Ajouter(std::vector<db::Value> ligne) {
        lignes_.push_back(std::move(ligne));
        if (lignes_.size() >= kBloc) Vider();
    }
    // Writes what is waiting; the caller does so before anything reads the table.
    void Vider() {
        // Identifiers are drawn before the rows are written, so a waiting due date may name a
        // receivable that is still waiting itself. With one receivable of 25 due dates, the 25th
        // fills this block while the receivable is alone in its own, and this call writes it
        // first. It runs even when nothing waits here.
        if (avant_) avant_->Vider();
        if (lignes_.empty()) return;
        QStringList valeurs;
        db::NamedValues v;
        v.reserve(lignes_.size() * static_cast<std::size_t>(colonnes_.size()));
        for (std::size_t r = 0; r < lignes_.size(); ++r) {
            QStringList noms;
            for (int k = 0; k < colonnes_.size(); ++k) {
                // Row and column make each name unique within the statement, and the underscore
                // keeps row 1, column 12 (v1_12) apart from row 11, column 2 (v11_2).
                const QString nom = QStringLiteral("v%1_%2").arg(r).arg(k);
                noms << QLatin1Char(':') + nom;
                v.push_back({nom, lignes_[r][static_cast<std::size_t>(k)]});
            }
            valeurs << QLatin1Char('(') + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        // Table and column names cannot be bound and go in as text, so they must come from the
        // program, as the literals in Executer do, and never from the set.
        db::Run(c_, QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table_, colonnes_.join(QStringLiteral(", ")),
                                                                      valeurs.join(QStringLiteral(", "))),
                v);
        lignes_.clear();
    }

  private:
    db::Connection& c_;
    QString table_;
    QStringList colonnes_;
    Insertions* avant_;
    std::vector<std::vector<db::Value>> lignes_;
};

// What the receivables set says of itself: each receivable number once (a number sent twice would
// make two receivables of one), every due date under a receivable of the set, every receivable with
// one due date at least (a receivable or a due date alone would be dropped by the join that reads
// them). The amounts of a receivable are no sum of its due dates' (a receivable of
// origin 4 is its total plus what was collected; another takes its first due date only): none is
// compared.
const std::vector<FichierJeu>& dispositionCreances() {
    const auto V = [](const char* nom) { return ChampJeu{QString::fromLatin1(nom), '?', 0, 0, UsageChamp::Valeur, {}, {}}; };
    static const std::vector<FichierJeu> f{{QStringLiteral("FCAREG.DBF"), {V("CANUM"), V("C4CODE")}},
                                           {QStringLiteral("FLCAREG.DBF"), {V("CANUM"), V("C4CODE")}}};
    return f;
}

// The link between the two files is on CANUM with C4CODE, but uniqueness is on CANUM alone. One
// number under two natures is therefore refused, which lets the later loops tell receivables apart
// by CANUM only.
const CoherenceJeu& coherenceCreances() {
    const QStringList cle{QStringLiteral("CANUM"), QStringLiteral("C4CODE")};
    static const CoherenceJeu c{{},
                                {{QStringLiteral("FCAREG.DBF"), cle, QStringLiteral("FLCAREG.DBF"), cle}},
                                {{QStringLiteral("FCAREG.DBF"), {QStringLiteral("CANUM")}}}};
    return c;
}

}  // namespace

TdmAssistantReceptionCreances::TdmAssistantReceptionCreances(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie,
                                                             const QString& racineTransfert)
    : posting::TdmRegiesMod(dm, ctx, regie), racine_(racineTransfert) {}

TdmAssistantReceptionCreances::~TdmAssistantReceptionCreances() = default;

// An empty string means that the reception may open; any other text is the reason for refusing it.
// Type 1 alone is refused.
QString TdmAssistantReceptionCreances::RefusOuverture(const TVavuv& regie) {
    if (regie.typeHabilitation == 1)
        return QStringLiteral("La réception des créances est accessible uniquement pour une régie habilitée en recettes");
    return QString();
}

// Returns an empty string when the cash office is not under general accounting, has no positive
// number, or no transfer root is set. Otherwise the folder is created as a side effect. The path
// is returned even if that creation fails; ControlerPage0 tests that the folder exists.
QString TdmAssistantReceptionCreances::DossierParDefaut() {
    if (!regie_.comptaGenerale || regie_.NUMERO <= 0 || racine_.trimmed().isEmpty()) return QString();
    const QString dossier = DossierStandardRegie(racine_, regie_.ETABLISSEMENT_ID, regie_.NUMERO, kGenreCreances);
    QDir().mkpath(dossier);
    return dossier;
}

// Removes only the files named by FichiersCreances(), and does nothing while no check has set
// travail_.
void TdmAssistantReceptionCreances::NettoyerTravail() {
    if (!travail_.isEmpty()) TdmTransferts::SupprimeFichiers(travail_, FichiersCreances());
}

// A receipt is waiting when one of its lines names a receivable and its operation belongs to no
// day yet (JOURNEE_ID is null). With `verrouiller`, FOR UPDATE holds the rows until the
// transaction ends, so that form belongs inside one. In MySQL and MariaDB a locking read also sees
// the latest committed rows rather than the transaction's snapshot, which is how a receipt
// committed just before is found.
bool TdmAssistantReceptionCreances::recetteEnAttente(bool verrouiller) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = "
                                     "L.RECETTE_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID "
                                     "WHERE O.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL AND L.NUMERO_CREANCE IS NOT NULL LIMIT 1") +
                          (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
                      {{QStringLiteral("r"), regie_.VAVUV_ID}});
}

bool TdmAssistantReceptionCreances::AucuneRecetteEnAttente() { return !recetteEnAttente(false); }

void TdmAssistantReceptionCreances::ControlerPage0(const QString& saisie) {
    // The previous result is dropped before anything can fail, so that Executer cannot write an
    // earlier set after a later check was refused.
    situation_.clear();
    jeu_ = CreancesJeu();
    travail_ = dm_.GetRepTransfertTemp();
    const QString dossier = NormaliserDossierTransfert(saisie);
    if (dossier.isEmpty() || !QDir(dossier).exists()) throw ERefusReception(dm_.GetMessageTexte(206), 206);
    try {
        // The set is taken by its exact name: a copy beside it (renamed by the system or the user)
        // is not another set.
        const QString nom = NomZipTransfert(kGenreCreances, PartieEtablissementRegie(regie_.ETABLISSEMENT_ID, regie_.NUMERO),
                                            ctx_.anneeExercice, 0, QStringLiteral(".zip"));
        const QDir d(dossier);
        QString trouve;
        // Case is ignored, but an exact match wins: on a case-sensitive file system that holds
        // both spellings, the exact one replaces a match found earlier and is not replaced by a
        // later one.
        for (const QString& f : d.entryList(QDir::Files))
            if (f.compare(nom, Qt::CaseInsensitive) == 0 && (trouve.isEmpty() || f == nom)) trouve = f;
        if (trouve.isEmpty())
            throw ETransfertInvalide(QStringLiteral("Le fichier de transfert est introuvable en %1.").arg(dossier));
        zip_ = d.filePath(trouve);
        TdmTransferts::DezipTransfert(travail_, zip_, FichiersCreances());
    } catch (const ETransfertInvalide& e) {
        // The incomplete set is recognised by the text of its message, so this literal must stay
        // equal to the one thrown. Any other ETransfertInvalide, including the file not found just
        // above, goes on unchanged.
        if (e.Message() != QLatin1String("Transfert incomplet.")) throw;
        dm_.Log('W',
                QStringLiteral("ZID : Réception créances : Les fichiers FCAREG.DBF, FLCAREG.DBF ou CADATE.DBF ne sont pas "
                               "présents dans le transfert. "),
                QStringLiteral("TfrmAssistantReceptionCreances.ControlePage0.ControleRG2_1"));
        throw ERefusReception(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
    }
    try {
        empreinte_ = empreinteFichier(zip_);
        situation_ = LireSituationCreances(travail_);
        const auto refuser = [&](int n) { throw ERefusReception(dm_.GetMessageTexte(n), n); };
        // The empty case is tested first because front() on an empty vector is undefined. A set
        // without a situation row thus gets the same refusal as one for another establishment.
        if (situation_.empty() ||
            situation_.front().ZCAETSN.trimmed().compare(regie_.ETABLISSEMENT_ID.trimmed(), Qt::CaseInsensitive) != 0)
            refuser(364);
        const TObjetCADATE& s = situation_.front();
        if (s.ZCAREGIE.trimmed() != regie_.compteRecette.trimmed()) refuser(525);
        // Together with the next test, this lets only equal dates through: a set authorised one
        // day earlier gives 526, one day later 527. A missing date on either side also gives 526,
        // so the next line compares two valid dates.
        if (!s.ZCADHAB.isValid() || !regie_.DATE_HABILITATION.isValid() || s.ZCADHAB < regie_.DATE_HABILITATION) refuser(526);
        if (s.ZCADHAB > regie_.DATE_HABILITATION) refuser(527);
        // This early look takes no lock and only spares the user a useless reception. Executer
        // asks again under lock, since a receipt may be saved between the two steps.
        if (!AucuneRecetteEnAttente())
            throw ERefusReception(QStringLiteral("Des recettes portant sur des créances sont en attente de validation de journée. "
                                                 "Vous devez valider la journée avant de réceptionner les créances."));
        jeu_ = LireCreances(travail_, regie_.ETABLISSEMENT_ID);
        AttenduJeu attendu = AttenduJeu::DuContexte(ctx_);
        attendu.appartenance = false;  // each row's establishment is the reading's check above
        ControlerJeu(travail_, dispositionCreances(), attendu, coherenceCreances());
    } catch (...) {
        // Whatever failed, the extracted files go and both results are emptied before the same
        // exception continues. jeu_ may already be filled when ControlerJeu refuses, and must not
        // reach the report.
        NettoyerTravail();
        situation_.clear();
        jeu_ = CreancesJeu();
        throw;
    }
}

std::unique_ptr<report::Report> TdmAssistantReceptionCreances::Imprimer() {
    std::vector<LigneRapportCreances> lignes;
    lignes.reserve(jeu_.lignes.size());
    for (std::size_t r = 0; r < jeu_.lignes.size(); ++r) {
        const TObjetReport& o = jeu_.lignes[r];
        LigneRapportCreances l;
        l.nature = o.C4CODE;
        l.origine = o.CAORI;
        l.numero = o.CANUM;
        l.reference = o.CAREF;
        l.debiteur = o.CARESP;
        l.trimestre = o.CATRIM;
        l.date = o.CADATE;
        l.global = o.CATDEB;
        // The total belongs to the receivable, not to the due date, so only its first row shows
        // it: numbers 7, 7, 8 give true, false, true. The r == 0 test also keeps r - 1 from
        // wrapping round on an unsigned index.
        l.montrerGlobal = r == 0 || o.CANUM != jeu_.lignes[r - 1].CANUM;
        // What remains is worked out for each due date: 100.00 due with 30.00 collected prints
        // 70.00.
        l.reste = o.CADEBIT - o.CACREDIT;
        lignes.push_back(std::move(l));
    }
    return CreerRapportCreances(*this, lignes);
}

void TdmAssistantReceptionCreances::Executer() {
    if (situation_.empty()) throw ERefusReception(QStringLiteral("Aucun transfert de créances n'a été contrôlé."));
    const auto avancer = [&](int position) {
        if (avancement_) avancement_(position);
    };
    // Everything down to t.Commit() is one transaction. A refusal after the deletions leaves
    // before the commit, so the old receivables are not lost.
    TransactionGuard t(dm_);
    avancer(1);
    // This hook runs inside the transaction but before the first lock is taken.
    if (avantEcriture_) avantEcriture_();
    // The cash office and its receivables are locked: a receipt saved meanwhile on one of them waits
    // for this reception, or has committed and is found waiting below.
    if (db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :r FOR UPDATE"),
                          {{QStringLiteral("r"), regie_.VAVUV_ID}})
            ->IsEmpty())
        throw ERefusReception(QStringLiteral("La régie n'existe plus."));
    // Run for its locks only. An empty result is normal for a cash office that has no receivables
    // yet, so it is not tested.
    db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT CREANCE_VAVUV_ID FROM CREANCES_REGIES WHERE VAVUV_ID = :r FOR UPDATE"),
                      {{QStringLiteral("r"), regie_.VAVUV_ID}});
    if (recetteEnAttente(true))
        throw ERefusReception(QStringLiteral("Des recettes portant sur des créances sont en attente de validation de journée. "
                                             "Vous devez valider la journée avant de réceptionner les créances."));
    // The due dates go first because they are found through their receivables: once those are
    // deleted, the join would match nothing.
    db::Run(dm_.MyConnection(),
            QStringLiteral("DELETE E FROM ECHEANCES_CREANCES_REGIES E JOIN CREANCES_REGIES C ON C.CREANCE_VAVUV_ID = "
                           "E.CREANCE_VAVUV_ID WHERE C.VAVUV_ID = :r"),
            {{QStringLiteral("r"), regie_.VAVUV_ID}});
    avancer(15);
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM CREANCES_REGIES WHERE VAVUV_ID = :r"),
            {{QStringLiteral("r"), regie_.VAVUV_ID}});
    avancer(30);

    // The rows go by blocks of a few dozen per statement, every value bound.
    Insertions creances(dm_.MyConnection(), QStringLiteral("CREANCES_REGIES"),
                        {QStringLiteral("CREANCE_VAVUV_ID"), QStringLiteral("VAVUV_ID"), QStringLiteral("NATURE_RECETTE_VAVUV_ID"),
                         QStringLiteral("NUMERO"), QStringLiteral("ORIGINE"), QStringLiteral("TRIMESTRE"), QStringLiteral("FACTURE"),
                         QStringLiteral("REFERENCE"), QStringLiteral("DEBITEUR"), QStringLiteral("ADRESSE_1"),
                         QStringLiteral("ADRESSE_2"), QStringLiteral("CODE_POSTAL"), QStringLiteral("VILLE"), QStringLiteral("MONTANT"),
                         QStringLiteral("MONTANT_REALISE"), QStringLiteral("MONTANT_REALISE_RECU"), QStringLiteral("UTILISEE")});
    Insertions echeances(dm_.MyConnection(), QStringLiteral("ECHEANCES_CREANCES_REGIES"),
                         {QStringLiteral("ECHEANCE_CREANCE_VAVUV_ID"), QStringLiteral("CREANCE_VAVUV_ID"),
                          QStringLiteral("DATE_ECHEANCE"), QStringLiteral("MONTANT")},
                         &creances);
    // The identifiers in one draw: one per receivable and one per due date it keeps.
    int nbIds = 0;
    // This count must follow the same rule as the writing loop below. A first row takes two
    // identifiers, the receivable's and its first due date's; a further row takes one, and only
    // for origin 4. Three rows of origin 4 make 4, three rows of another origin make 2.
    for (std::size_t r = 0; r < jeu_.lignes.size(); ++r)
        if (r == 0 || jeu_.lignes[r].CANUM != jeu_.lignes[r - 1].CANUM)
            nbIds += 2;
        else if (jeu_.lignes[r].CAORI == QLatin1String("4"))
            ++nbIds;
    const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, nbIds);
    std::size_t prochain = 0;
    // at() throws if the loop asks for more identifiers than were counted, where operator[] would
    // read past the end.
    const auto nouvelId = [&] { return ids.at(prochain++); };
    const auto echeance = [&](std::int64_t creance, const TObjetReport& o) {
        echeances.Ajouter({nouvelId(), creance, dateOuNull(o.CADATE), o.CADEBIT});
    };
    QString code;
    std::int64_t nature = 0;
    std::int64_t creance = 0;
    int nbCreances = 0, nbEcheances = 0;
    for (std::size_t r = 0; r < jeu_.lignes.size(); ++r) {
        const TObjetReport& o = jeu_.lignes[r];
        const bool premiere = r == 0 || o.CANUM != jeu_.lignes[r - 1].CANUM;
        const bool externe = o.CAORI == QLatin1String("4");
        if (!premiere) {
            // A receivable of external receipts keeps each of its due dates; the others their first.
            if (externe) {
                echeance(creance, o);
                ++nbEcheances;
            }
            continue;
        }
        // The nature is looked up only when the code changes from one receivable to the next. The
        // r == 0 test forces the first lookup, since `code` holds nothing from the set yet.
        if (r == 0 || o.C4CODE != code) {
            code = o.C4CODE;
            nature = db::ScalarInteger(dm_.MyConnection(),
                                       QStringLiteral("SELECT NATURE_RECETTE_VAVUV_ID FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = :r "
                                                      "AND CODE = :c AND ACTIF = 'O' ORDER BY NATURE_RECETTE_VAVUV_ID LIMIT 1"),
                                       {{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("c"), code}});
            // Only an active nature of this cash office is accepted. A single unknown code stops
            // the whole reception, not just its own receivable.
            if (nature <= 0)
                throw EVavuvNonValide(QStringLiteral("Impossible de réceptionner les créances : La nature de recette ") + code +
                                      QStringLiteral(" n'est pas habilitée pour cette régie"));
        }
        // The position follows the rows of the set, not the receivables, so it skips further due
        // dates: rows 0 and 3 report 31 and 34.
        avancer(31 + static_cast<int>(r));
        // Kept outside the loop body because the later rows of an origin 4 receivable attach their
        // due dates to it.
        creance = nouvelId();
        // The total due is what the set says the receivable was worth: its collected part is told
        // apart and must not be counted twice.
        const Currency realise = externe ? o.CATCRED : o.CACREDIT;
        // Origin 4 takes the totals CATDEB and CATCRED, the others the amounts of their first row.
        // An origin 4 receivable with a CATDEB of 120, a CATCRED of 20 and due dates of 60 and 40
        // is stored as 120 with 20 collected, and keeps both due dates. With another origin, its
        // first row alone would give an amount of 60 and one due date of 60. The town is cut to 30
        // characters.
        creances.Ajouter({creance, regie_.VAVUV_ID, nature, o.CANUM, o.CAORI, o.CATRIM, o.CAFACTN, o.CAREF, o.CARESP, o.CAADRESP,
                          o.CABDRESP, o.CACDPRESP, o.CACORESP.left(30), externe ? o.CATDEB : o.CADEBIT, realise, realise,
                          QStringLiteral("N")});
        echeance(creance, o);
        ++nbCreances;
        ++nbEcheances;
    }
    // Writes the last partial blocks of both tables, the receivables first through avant_. Without
    // it the rows still waiting would be dropped with the two objects.
    echeances.Vider();
    // The trace of the reception shares the transaction, so it exists only if the receivables were
    // replaced. The counts are of rows written, not of rows in the set. A long path is cut from
    // the left, which keeps the file name at its end.
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO RECEPTIONS_CREANCES_REGIES (RECEPTION_CREANCE_ID, VAVUV_ID, ZIP, EMPREINTE, DATE_SITUATION, "
                           "NB_CREANCES, NB_ECHEANCES, DATE_RECEPTION, UTILISATEUR) VALUES (:id, :r, :zip, :empreinte, :date, :nb, "
                           ":nbe, NOW(), :user)"),
            {{QStringLiteral("id"), dm_.GetNewId()},
             {QStringLiteral("r"), regie_.VAVUV_ID},
             {QStringLiteral("zip"), zip_.right(255)},
             {QStringLiteral("empreinte"), empreinte_},
             {QStringLiteral("date"), dateOuNull(situation_.front().ZCADATE)},
             {QStringLiteral("nb"), nbCreances},
             {QStringLiteral("nbe"), nbEcheances},
             {QStringLiteral("user"), ctx_.login.left(30)}});
    t.Commit();
}

}  // namespace qor::vavuv::receptions
