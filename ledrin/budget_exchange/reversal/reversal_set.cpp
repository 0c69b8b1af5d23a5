// The writer of the reversal set: its two files, the register row and the stamps, in the caller's
// transaction (Transfert) or in one of its own (Transferer).
#include "ledrin/budget_exchange/reversal/reversal_set.h"

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

QString L(const char* s) {
    return QString::fromLatin1(s);
}

// Where a field of TRPREV takes its value from.
enum class Source {
    Colonne,   // the column named in `colonne`, copied
    Mandat,    // the column, for a mandate only (bank details); empty for a revenue order
    Etab,      // the current establishment's code
    Compte,    // the account to reverse: payment account of a mandate, liaison account otherwise
    Code,      // "MD" for a mandate, "RC" for anything else
    Entier,    // the column read as an integer, written as its decimal text
    Faux,      // logical false
};

// `colonne` stays null for Etab, Compte, Code and Faux, which name no column here. An entry of
// kind Colonne, Mandat or Entier must have one, since Transfert reads the query through it.
struct ChampSource {
    TChampExtourne champ;
    Source source;
    const char* colonne = nullptr;
};

// Serves as both the layout of TRPREV.DBF and the recipe for filling it: entry i is field i, and
// Transfert passes the same i when it sets a value. Moving an entry therefore moves the field and
// its value together. The file's name and the query's can differ, as with FGADR1, read from the
// supplier's ADRESSE1.
const std::vector<ChampSource>& Description() {
    static const std::vector<ChampSource> d = {
        {{"ETSNUM", 'C', 8}, Source::Etab},
        {{"SERVCODE", 'C', 6}, Source::Colonne, "SERVCODE"},
        {{"NCMPTE", 'C', 10}, Source::Colonne, "NCMPTE"},
        {{"EXNCMPTE", 'C', 10}, Source::Compte},
        {{"MONTANT", 'N', 20, 4}, Source::Colonne, "MONTANT"},
        {{"FGRSOC", 'C', 30}, Source::Colonne, "FGRSOC"},
        {{"FGNUM", 'C', 5}, Source::Colonne, "FGNUM"},
        {{"FGADR1", 'C', 40}, Source::Colonne, "ADRESSE1"},
        {{"FGADR2", 'C', 40}, Source::Colonne, "ADRESSE2"},
        {{"FGCDP", 'C', 5}, Source::Colonne, "CODE_POSTAL"},
        {{"FGVIL", 'C', 30}, Source::Colonne, "FGVIL"},
        {{"FGDOMI", 'C', 30}, Source::Colonne, "FGDOMI"},
        {{"FGRIB", 'C', 30}, Source::Mandat, "FGRIB"},
        {{"FGSEPA", 'C', 1}, Source::Mandat, "FGSEPA"},
        {{"FGBIC", 'C', 11}, Source::Mandat, "FGBIC"},
        {{"FGIBAN", 'C', 34}, Source::Mandat, "FGIBAN"},
        {{"MODPAI", 'N', 4}, Source::Colonne, "MODPAI"},
        {{"FGCONT", 'C', 30}, Source::Colonne, "CONTACT"},
        {{"FGTEL", 'C', 20}, Source::Colonne, "TELEPHONE"},
        {{"FGFAX", 'C', 20}, Source::Colonne, "TELECOPIE"},
        {{"FGLIB", 'C', 60}, Source::Colonne, "COMMENTAIRE"},
        {{"ECRCOD", 'C', 2}, Source::Code},
        {{"TRREF", 'C', 40}, Source::Colonne, "TRREF"},
        {{"FANUM", 'C', 5}, Source::Colonne, "FANUM"},
        {{"BORD", 'C', 4}, Source::Entier, "BORD"},
        {{"NORD", 'C', 5}, Source::Entier, "NORD"},
        {{"DEJA", 'L', 1}, Source::Faux},
    };
    return d;
}

// The items a set takes, with their supplier and their two accounts (left joins: a missing partner
// leaves its values empty). A new set: the establishment's waiting items, locked so that a second
// sending waits and then finds them taken. A reprise: the items stamped with the set.
QString Selection(bool reprise) {
    // The caller must bind ID for a reprise and ETAB for a new set. Transfert finds the columns by
    // name, so the aliases LIAISON and PAIEMENT, and each column named in Description, have to
    // stay in this list. Only the new set locks rows, because only it goes on to change them.
    return QStringLiteral(
               "SELECT O.OPERATION_BUDGETAIRE_ID, O.SERVCODE, O.NCMPTE, O.MONTANT, O.FGRSOC, O.FGNUM, O.FGVIL, "
               "O.FGDOMI, O.FGRIB, O.FGSEPA, O.FGBIC, O.FGIBAN, O.MODPAI, O.ECRCOD, O.TRREF, O.FANUM, O.BORD, "
               "O.NORD, F.ADRESSE1, F.ADRESSE2, F.CODE_POSTAL, F.CONTACT, F.TELEPHONE, F.TELECOPIE, "
               "F.COMMENTAIRE, CL.NUMERO AS LIAISON, CP.NUMERO AS PAIEMENT "
               "FROM OPERATIONS_BUDGETAIRES O LEFT JOIN FOURNISSEURS F ON F.NUMERO = O.FGNUM "
               "LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = O.COMPTE_LIAISON_ID "
               "LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = O.COMPTE_PAIEMENT_ID WHERE ") +
           (reprise ? QStringLiteral("O.TRANSFERT_CG_ID = :ID AND O.TRANSFERT_EXTOURNE = 'T' "
                                     "ORDER BY O.OPERATION_BUDGETAIRE_ID")
                    : QStringLiteral("O.ETSNUM = :ETAB AND O.TRANSFERT_EXTOURNE = 'A' "
                                     "ORDER BY O.OPERATION_BUDGETAIRE_ID FOR UPDATE"));
}

}  // namespace

QString TypeTransfertExtourne() {
    return QStringLiteral("EXTOURNE");
}

// This is the order of the set, not the order of writing: Transfert writes TREXTOUR.DBF first.
const QStringList& FichiersExtourne() {
    static const QStringList f = {QStringLiteral("TRPREV.DBF"), QStringLiteral("TREXTOUR.DBF")};
    return f;
}

// Derived from Description instead of being listed again, so the table created and the values
// written into it cannot drift apart.
const std::vector<TChampExtourne>& ChampsPrevisionnels() {
    static const std::vector<TChampExtourne> champs = [] {
        std::vector<TChampExtourne> c;
        for (const ChampSource& s : Description()) c.push_back(s.champ);
        return c;
    }();
    return champs;
}

// The origin EX and the file names are given to jeu_ once, here; the folder, the number, the
// register row, the stamps and the previous set are all handled through it below.
TdmTransfertExtourne::TdmTransfertExtourne(TdmMain& dm, const SessionContext& session)
    : dm_(dm),
      session_(session),
      jeu_(dm, session, QStringLiteral("EX"), FichiersExtourne(), QStringLiteral("TRPREV.DBF"), 'I') {}

TdmTransfertExtourne::~TdmTransfertExtourne() = default;

db::Connection& TdmTransfertExtourne::conn() {
    return dm_.MyConnection();
}

void TdmTransfertExtourne::log(char niveau, const QString& texte, const QString& tag) const {
    dm_.Log(niveau, QStringLiteral("LEDRIN : ") + texte, tag);
}

void TdmTransfertExtourne::FixeCheminDBF(const QString& dossier) {
    jeu_.FixerDossier(dossier);
}

// Supplies only the error text and the log tag. Transfert calls it after both files are written,
// so a failed write registers nothing.
std::int64_t TdmTransfertExtourne::CreerTransfert(int numero) {
    return jeu_.Enregistrer(numero, QStringLiteral("Erreur à la création d'un transfert : "),
                            QStringLiteral("TdmTransfertExtourne.CreerTransfert"));
}

// The last two arguments are the state to set (T), then the state an item must still have (A).
// Both are plain strings, so swapping them would compile.
void TdmTransfertExtourne::MarquerOperation_budgetaireTransfert(std::int64_t transfertId,
                                                               const std::vector<std::int64_t>& ids) {
    jeu_.Tamponner(QStringLiteral("OPERATIONS_BUDGETAIRES"), QStringLiteral("OPERATION_BUDGETAIRE_ID"), transfertId, ids,
                   QStringLiteral("Erreur à la mise à jour des operations budgetaires : "),
                   QStringLiteral("TdmTransfertExtourne.MarquerOperation_budgetaireTransfert"),
                   QStringLiteral("TRANSFERT_EXTOURNE = 'T'"), QStringLiteral("TRANSFERT_EXTOURNE = 'A'"));
}

// Reads the items, takes the number, writes both files, and only then registers and stamps. The
// caller's transaction must span the whole call: the row locks taken by the reading have to last
// until the stamps are in place.
int TdmTransfertExtourne::Transfert(std::int64_t transfertId) {
    // Cleared first, so that a reprise, an empty selection or an early failure does not leave the
    // id of an earlier set for DernierTransfertId to return.
    dernierId_ = -1;
    const bool reprise = transfertId != -1;
    const QDir dossier(jeu_.Dossier());

    std::unique_ptr<db::Query> q;
    const db::NamedValues v = reprise ? db::NamedValues{{QStringLiteral("ID"), transfertId}}
                                      : db::NamedValues{{QStringLiteral("ETAB"), session_.etablissementId}};
    // `q` is captured by reference, so the query opened inside the callback is still there for the
    // writing below.
    jeu_.Lire(QStringLiteral("Erreur à la lecture des écritures à transferer : "),
              QStringLiteral("(TdmTransfertExtourne.RemplirQrEcritures"),
              [&] { q = db::OpenStatement(conn(), Selection(reprise), v); });
    // Tested before a number is taken or a file is created, so an empty selection leaves nothing
    // behind. It applies to a reprise without stamped items too.
    if (q->IsEmpty()) {
        log('I', TexteTransfertConcurrent() + QLatin1Char(' '), QStringLiteral("(udmTransfertExtourne.Transfert"));
        return -1;
    }
    // The same number goes into TREXTOUR.DBF and into the register row, which ties the files to
    // the set.
    const int numero = jeu_.Numero(transfertId);
    const auto creer = [&](const QString& nom, const std::function<void()>& ecrire) {
        jeu_.CreerFichier(nom, QStringLiteral("TdmTransfertExtourne.CreerFichier"), ecrire, true);
    };
    creer(QStringLiteral("TREXTOUR.DBF"), [&] {
        auto t = TableJeu({{"ETSNUM", 'C', 8}, {"EXERCICE", 'N', 4}, {"TREXTOUR", 'N', 4}});
        const int r = t->AppendRecord();
        // Cut to 8 characters, the width declared for ETSNUM two lines above.
        t->SetString(r, 0, session_.etablissementId.left(8));
        t->SetInteger(r, 1, session_.anneeExercice);
        t->SetInteger(r, 2, numero);
        t->Save(dossier.filePath(QStringLiteral("TREXTOUR.DBF")));
    });

    // Filled while the records are written and used again for the stamps, so the list of stamped
    // items is the list of records.
    std::vector<std::int64_t> ids;
    creer(QStringLiteral("TRPREV.DBF"), [&] {
        auto t = TableJeu(ChampsPrevisionnels());
        const auto& d = Description();
        // Column names are resolved to indexes once, before the rows are read. The -1 left for a
        // source without a column is never used, because only Colonne, Mandat and Entier call
        // `colonne`.
        std::vector<int> colonnes(d.size(), -1);
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].colonne) colonnes[i] = q->FieldByName(L(d[i].colonne)).Index();
        // These references are taken once and read again on each row; they give the values of the
        // row the query stands on.
        db::Field& cle = q->FieldByName(QStringLiteral("OPERATION_BUDGETAIRE_ID"));
        db::Field& ecrcod = q->FieldByName(QStringLiteral("ECRCOD"));
        db::Field& liaison = q->FieldByName(QStringLiteral("LIAISON"));
        db::Field& paiement = q->FieldByName(QStringLiteral("PAIEMENT"));
        for (q->First(); !q->Eof(); q->Next()) {
            const int r = t->AppendRecord();
            ids.push_back(cle.AsLargeInt());
            // A null code, or one other than MD after trimming, is treated as a revenue order.
            // This choice decides the bank details, the account and the code written below.
            const bool mandat = !ecrcod.IsNull() && ecrcod.AsString().trimmed() == QLatin1String("MD");
            for (int i = 0; i < static_cast<int>(d.size()); ++i) {
                const ChampSource& s = d[static_cast<std::size_t>(i)];
                const TChampExtourne& c = s.champ;
                // Text is cut to the width of the field: in FGCDP, 5 wide, "750011" becomes
                // "75001". An empty result is not written, so the field stays as AppendRecord left
                // it.
                const auto texte = [&](const QString& x) {
                    const QString coupe = SansEspacesFinaux(x).left(c.longueur);
                    if (!coupe.isEmpty()) t->SetString(r, i, coupe);
                };
                const auto colonne = [&]() -> db::Field& { return q->Fields(colonnes[static_cast<std::size_t>(i)]); };
                switch (s.source) {
                    case Source::Mandat:
                        if (!mandat) break;
                        // A mandate's bank details are then copied like an ordinary column; a
                        // revenue order has already left the switch with the field unset.
                        [[fallthrough]];
                    case Source::Colonne: {
                        db::Field& f = colonne();
                        if (f.IsNull()) break;
                        // MONTANT, with its 4 decimals, goes through the currency type and keeps
                        // its fraction. MODPAI, numeric without decimals, is written as an
                        // integer.
                        if (c.type == 'C')
                            texte(f.AsString());
                        else if (c.decimales > 0)
                            t->SetCurrency(r, i, f.AsCurrency());
                        else
                            t->SetInteger(r, i, f.AsLargeInt());
                        break;
                    }
                    case Source::Etab:
                        texte(session_.etablissementId);
                        break;
                    case Source::Compte: {
                        // The account numbers come from left joins, so an item without the account
                        // gives null and EXNCMPTE stays empty.
                        db::Field& f = mandat ? paiement : liaison;
                        if (!f.IsNull()) texte(f.AsString());
                        break;
                    }
                    case Source::Code:
                        // Written from the test above, not copied, so the file holds only these
                        // two codes whatever the column contains.
                        texte(mandat ? QStringLiteral("MD") : QStringLiteral("RC"));
                        break;
                    case Source::Entier: {
                        // BORD and NORD are character fields in the file, so the number is turned
                        // into text before it is written.
                        db::Field& f = colonne();
                        if (!f.IsNull()) texte(NombreEnTexte(f.AsString()));
                        break;
                    }
                    case Source::Faux:
                        t->SetBoolean(r, i, false);
                        break;
                }
            }
        }
        t->Save(dossier.filePath(QStringLiteral("TRPREV.DBF")));
    });

    // A reprise stops at the files: its register row and its stamps already exist. A new set needs
    // its id first, since the stamps refer to it.
    if (!reprise) {
        dernierId_ = CreerTransfert(numero);
        // Exactly the items written: one marked since the reading cannot slip in unsent.
        MarquerOperation_budgetaireTransfert(dernierId_, ids);
    }
    return numero;
}

// The new set's id is passed as a callback because dernierId_ gets its value only while Transfert
// runs; a plain argument would be read too early.
TResultatTransfertExtourne TdmTransfertExtourne::Transferer(std::int64_t transfertId) {
    return jeu_.Transferer(
        transfertId, [&] { return Transfert(transfertId); }, [&] { return dernierId_; }, avantValidation_,
        QStringLiteral("(TfrmTransfertExtourne.EffectuerTRansfert"));
}

// The exercise and the number are read only when the set was not received; otherwise those two
// fields of `precedent` keep what the caller put there.
bool TdmTransfertExtourne::LireTransfertPrecedent(TExtournePrecedent& precedent) {
    try {
        if (jeu_.PrecedentRecu(precedent.etablissement)) return true;
        precedent.exercice = jeu_.PremierEntier(QStringLiteral("TREXTOUR.DBF"), QStringLiteral("EXERCICE"));
        precedent.numero = jeu_.PremierEntier(QStringLiteral("TREXTOUR.DBF"), QStringLiteral("TREXTOUR"));
        return false;
    } catch (const std::exception& e) {
        log('I', QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            QStringLiteral("(TfrmTransfertExtourne.EffectuerTRansfert"));
        // Rethrown so that unreadable files are not mistaken for either answer.
        throw;
    }
}

}  // namespace qor::ledrin::budget_exchange
