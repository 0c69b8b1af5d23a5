// The writer of the rejections set: its three files, the register row and the stamps, in the
// caller's transaction (Transfert) or in one of its own (Transferer).
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "ledrin/budget_exchange/transfer_stamps.h"

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

QString L(const char* s) {
    return QString::fromLatin1(s);
}

// Where a field of TRREFUS takes its value from.
enum class Source {
    Colonne,    // the column named in `colonne`, copied
    Vide,       // left empty
    Etab,       // the current establishment's code
    Faux,       // logical false
    Bord,       // BORD as integer text
    Nord,       // NORD as integer text, with BORD
    Ordvarec,   // "O" for a mandate or revenue charged to a reversal
};

// One output field and its source. Its position in Description() is its position in the
// TRREFUS.DBF record. `colonne` is set just for Source::Colonne and stays null for the other
// sources, so it may be read only after testing `source`.
struct ChampSource {
    TChampRejet champ;
    Source source;
    const char* colonne = nullptr;
};

// The single table behind both the structure of TRREFUS.DBF (ChampsRefus) and the filling of its
// records (Transfert). Field i of the file is entry i here, so adding, removing or moving an entry
// changes the layout and the values together. A column named here must also be in the SELECT of
// Selection, where Transfert looks it up by name.
const std::vector<ChampSource>& Description() {
    static const std::vector<ChampSource> d = {
        {{"etsnum", 'C', 8}, Source::Etab},
        {{"servcode", 'C', 6}, Source::Colonne, "SERVCODE"},
        {{"ncmpte", 'C', 10}, Source::Colonne, "NCMPTE"},
        {{"montant", 'N', 20, 4}, Source::Colonne, "MONTANT"},
        {{"refecrit", 'C', 30}, Source::Colonne, "REFECRIT"},
        {{"faci", 'C', 1}, Source::Vide},
        {{"fgnum", 'C', 5}, Source::Colonne, "FGNUM"},
        {{"fgdomi", 'C', 30}, Source::Colonne, "FGDOMI"},
        {{"fgvil", 'C', 30}, Source::Colonne, "FGVIL"},
        {{"fgrib", 'C', 30}, Source::Colonne, "FGRIB"},
        {{"fgrsoc", 'C', 30}, Source::Colonne, "FGRSOC"},
        {{"modpai", 'N', 4}, Source::Colonne, "MODPAI"},
        {{"tripai", 'N', 4}, Source::Vide},
        {{"refuse", 'C', 1}, Source::Colonne, "REJET"},
        {{"ecrcod", 'C', 2}, Source::Colonne, "ECRCOD"},
        {{"typDAO", 'C', 1}, Source::Colonne, "TYPDAO"},
        {{"trref", 'C', 30}, Source::Colonne, "TRREF"},
        {{"fanum", 'N', 11}, Source::Colonne, "FANUM"},
        {{"fghfac", 'N', 20, 4}, Source::Colonne, "FGHFAC"},
        {{"deja", 'L', 1}, Source::Faux},
        {{"ftrsoc", 'C', 30}, Source::Colonne, "FTRSOC"},
        {{"ftrib", 'C', 30}, Source::Colonne, "FTRIB"},
        {{"ftdomi", 'C', 30}, Source::Colonne, "FTDOMI"},
        {{"bord", 'C', 4}, Source::Bord},
        {{"nord", 'C', 5}, Source::Nord},
        {{"fantnum", 'N', 11}, Source::Colonne, "FANTNUM"},
        {{"frncert", 'C', 5}, Source::Colonne, "FRNCERT"},
        {{"depchap", 'L', 1}, Source::Vide},
        {{"ordvarec", 'C', 1}, Source::Ordvarec},
        {{"c543", 'C', 10}, Source::Colonne, "C543"},
        {{"ee_montant", 'C', 1}, Source::Vide},
        {{"er_montant", 'C', 1}, Source::Vide},
        {{"ms_montant", 'N', 20, 4}, Source::Vide},
        {{"es_montant", 'C', 1}, Source::Vide},
        {{"mf_montant", 'N', 20, 4}, Source::Vide},
        {{"ef_montant", 'C', 1}, Source::Vide},
        {{"ma_montant", 'N', 20, 4}, Source::Vide},
        {{"comm_rejet", 'C', 60}, Source::Colonne, "COMMENTAIRE_REJET"},
    };
    return d;
}

// The rejections a set takes. A new set: every dated rejection of the establishment not sent yet,
// whatever its origin, locked so that a second sending waits and then finds them taken. A reprise:
// the rejections stamped with the set. The budget program has no use for a rejected reversal
// (EstRejetEnvoye): it is stamped with the set but never written.
QString Selection(bool reprise) {
    // The id after REFECRIT settles the order of rejections that share a reference, so the records
    // do not come out in an arbitrary order. The reprise reads without FOR UPDATE, since it stamps
    // nothing. Rows with MX and RX are selected on purpose: Transfert needs their ids for the
    // stamping.
    return QStringLiteral(
               "SELECT OPERATION_BUDGETAIRE_ID, SERVCODE, NCMPTE, MONTANT, REFECRIT, FGNUM, FGDOMI, FGVIL, "
               "FGRIB, FGRSOC, MODPAI, REJET, ECRCOD, TYPDAO, TRREF, FANUM, FGHFAC, FTRSOC, FTRIB, FTDOMI, "
               "BORD, NORD, FANTNUM, FRNCERT, MONTANT_SUR_EXTOURNE, C543, COMMENTAIRE_REJET "
               "FROM OPERATIONS_BUDGETAIRES WHERE ETAT_ECRITURE IN ('RA', 'RC') AND DATE_VALIDATION IS NOT NULL "
               "AND ETSNUM = :ETAB AND ") +
           (reprise ? QStringLiteral("TRANSFERT_CG_ID = :ID ORDER BY REFECRIT, OPERATION_BUDGETAIRE_ID")
                    : QStringLiteral("TRANSFERT_CG_ID IS NULL ORDER BY REFECRIT, OPERATION_BUDGETAIRE_ID "
                                     "FOR UPDATE"));
}

// Blanks around the code are ignored, so "MX " is held back just like "MX". Transfert asks this
// twice, once to know whether there is anything to send and once per row to decide whether a
// record is written; both answers must come from the same rule, or a set could be opened with no
// record in it.
bool EstRejetEnvoye(const QString& ecrcod) {
    const QString c = ecrcod.trimmed();
    return c != QLatin1String("MX") && c != QLatin1String("RX");
}

}  // namespace

QString TypeTransfertRejet() {
    return QStringLiteral("REJET");
}

// Transfert creates the files in this same order, and the names are repeated as literals there and
// in LireTransfertPrecedent: a renamed file has to change in all three places.
const QStringList& FichiersRejet() {
    static const QStringList f = {QStringLiteral("EXERCICE.DBF"), QStringLiteral("NUMERO.DBF"),
                                  QStringLiteral("TRREFUS.DBF")};
    return f;
}

// Built once, on the first call, by taking the field part of each entry of Description(). The
// index used to fill a record is therefore the index of the field in the table made from this
// list.
const std::vector<TChampRejet>& ChampsRefus() {
    static const std::vector<TChampRejet> champs = [] {
        std::vector<TChampRejet> c;
        for (const ChampSource& s : Description()) c.push_back(s.champ);
        return c;
    }();
    return champs;
}

// The conversion is decimal, so leading zeros are dropped and never read as octal: " 007 " gives
// "7". "12A" fails to convert and comes back as "12A", and so does a run of digits too long for 64
// bits.
QString NombreEnTexte(const QString& valeur) {
    const QString t = valeur.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QString::number(n) : t;
}

// "RJ" is the origin under which the sets are registered, and rejections_view.cpp selects the sets
// by the same literal. TRREFUS.DBF is named a second time, apart from the list, as the file that
// holds the rejections.
TdmTransfertRejet::TdmTransfertRejet(TdmMain& dm, const SessionContext& session)
    : dm_(dm),
      session_(session),
      jeu_(dm, session, QStringLiteral("RJ"), FichiersRejet(), QStringLiteral("TRREFUS.DBF"), 'E') {}

TdmTransfertRejet::~TdmTransfertRejet() = default;

db::Connection& TdmTransfertRejet::conn() {
    return dm_.MyConnection();
}

void TdmTransfertRejet::log(char niveau, const QString& texte, const QString& tag) const {
    dm_.Log(niveau, QStringLiteral("LEDRIN : ") + texte, tag);
}

// The folder is kept by jeu_ alone, so this one call moves both the writing of a set and the
// reading of the previous one.
void TdmTransfertRejet::FixeCheminDBF(const QString& dossier) {
    jeu_.FixerDossier(dossier);
}

// Transfert calls this for a new set only, after the three files are written, with the number
// already put in NUMERO.DBF. The id returned is the one the rejections are then stamped with.
std::int64_t TdmTransfertRejet::CreerTransfert(int numero) {
    return jeu_.Enregistrer(numero, QStringLiteral("Erreur à la création d'un transfert : "),
                            QStringLiteral("TdmTransfertRejet.CreerTransfert"));
}

// `ids` has to come from the rows read in the same transaction. Transfert gathers them from its
// locked selection, so what is stamped is what was read, not whatever is pending by the time of
// the update.
void TdmTransfertRejet::MarquerOperation_budgetaireTransfert(std::int64_t transfertId,
                                                            const std::vector<std::int64_t>& ids) {
    jeu_.Tamponner(QStringLiteral("OPERATIONS_BUDGETAIRES"), QStringLiteral("OPERATION_BUDGETAIRE_ID"), transfertId, ids,
                   QStringLiteral("Erreur à la mise à jour des operations budgetaires : "),
                   QStringLiteral("TdmTransfertRejet.MarquerOperation_budgetaireTransfert"));
}

// Works in a fixed order: read (and lock) the rejections, stop if none is to be sent, settle the
// number, write the three files, then register and stamp. dernierId_ is reset first, so that an
// early return, a reprise or an exception does not leave the id of an earlier call in
// DernierTransfertId().
int TdmTransfertRejet::Transfert(std::int64_t transfertId) {
    dernierId_ = -1;
    const bool reprise = transfertId != -1;
    const QDir dossier(jeu_.Dossier());

    // The rejections, read before anything is written.
    std::unique_ptr<db::Query> q;
    // ID is bound only for a reprise, because the statement for a new set has no :ID in it.
    const db::NamedValues v =
        reprise ? db::NamedValues{{QStringLiteral("ETAB"), session_.etablissementId}, {QStringLiteral("ID"), transfertId}}
                : db::NamedValues{{QStringLiteral("ETAB"), session_.etablissementId}};
    jeu_.Lire(QStringLiteral("Erreur à la lecture des écritures à transferer : "),
              QStringLiteral("(TdmTransfertRejet.RemplirQrEcritures"),
              [&] { q = db::OpenStatement(conn(), Selection(reprise), v); });
    bool aEnvoyer = false;
    // Stops at the first rejection that will be written. Pending rows that are all MX or RX do not
    // make a set: they stay unstamped until a sendable rejection takes them along.
    for (q->First(); !q->Eof() && !aEnvoyer; q->Next())
        aEnvoyer = EstRejetEnvoye(q->FieldByName(QStringLiteral("ECRCOD")).AsString());
    if (!aEnvoyer) {
        log('W', TexteTransfertConcurrent() + QLatin1Char(' '), QStringLiteral("(udmTransfertRejet.Transfert"));
        return -1;
    }
    // Asked for only once there is something to send. The same value goes into NUMERO.DBF, the
    // register row and the result.
    const int numero = jeu_.Numero(transfertId);
    const auto creer = [&](const QString& nom, const std::function<void()>& ecrire) {
        jeu_.CreerFichier(nom, QStringLiteral("TdmTransfertRejet.CreerFichier"), ecrire, true);
    };
    creer(QStringLiteral("EXERCICE.DBF"), [&] {
        auto t = TableJeu({{"zexercice", 'N', 4}});
        t->SetInteger(t->AppendRecord(), 0, session_.anneeExercice);
        t->Save(dossier.filePath(QStringLiteral("EXERCICE.DBF")));
    });
    creer(QStringLiteral("NUMERO.DBF"), [&] {
        auto t = TableJeu({{"zetstrans", 'N', 4}});
        t->SetInteger(t->AppendRecord(), 0, numero);
        t->Save(dossier.filePath(QStringLiteral("NUMERO.DBF")));
    });

    // Declared outside the writing step because the stamping, further down, needs it after the
    // file is closed.
    std::vector<std::int64_t> ids;
    creer(QStringLiteral("TRREFUS.DBF"), [&] {
        auto t = TableJeu(ChampsRefus());
        const auto& d = Description();
        // Column positions are looked up by name once, before the loop, rather than for every row.
        // Entries that are not a plain copy keep -1, which the switch never uses as an index.
        std::vector<int> colonnes(d.size(), -1);
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].source == Source::Colonne) colonnes[i] = q->FieldByName(L(d[i].colonne)).Index();
        db::Field& cle = q->FieldByName(QStringLiteral("OPERATION_BUDGETAIRE_ID"));
        db::Field& bord = q->FieldByName(QStringLiteral("BORD"));
        db::Field& nord = q->FieldByName(QStringLiteral("NORD"));
        db::Field& ecrcod = q->FieldByName(QStringLiteral("ECRCOD"));
        db::Field& extourne = q->FieldByName(QStringLiteral("MONTANT_SUR_EXTOURNE"));
        // The search for a sendable row has moved the cursor, so the reading starts again from the
        // first row.
        for (q->First(); !q->Eof(); q->Next()) {
            // The id is kept before the test that skips reversals. Rows MD, MX and RC thus give
            // three ids to stamp but two records in the file; moving this line below the test
            // would leave the MX row pending.
            ids.push_back(cle.AsLargeInt());
            if (!EstRejetEnvoye(ecrcod.AsString())) continue;
            const int r = t->AppendRecord();
            // Worked out once per row, since both the slip field and the order field depend on it.
            const QString texteBord = bord.IsNull() ? QString() : NombreEnTexte(bord.AsString());
            for (int i = 0; i < static_cast<int>(d.size()); ++i) {
                const TChampRejet& c = d[static_cast<std::size_t>(i)].champ;
                const auto texte = [&](const QString& s) {
                    // Trailing blanks go before the cut to the field's width, and a text that ends
                    // up empty is not written at all, which leaves the field as AppendRecord made
                    // it. A comment of 75 characters keeps its first 60 in comm_rejet.
                    const QString coupe = SansEspacesFinaux(s).left(c.longueur);
                    if (!coupe.isEmpty()) t->SetString(r, i, coupe);
                };
                switch (d[static_cast<std::size_t>(i)].source) {
                    case Source::Colonne: {
                        db::Field& f = q->Fields(colonnes[static_cast<std::size_t>(i)]);
                        if (f.IsNull()) break;
                        // The type declared for the field picks the conversion: montant, N with 4
                        // decimals, goes through Currency and keeps its decimals, while fanum, N
                        // without decimals, is written as an integer. A null column has already
                        // left the switch and writes nothing, not a zero.
                        if (c.type == 'C')
                            texte(f.AsString());
                        else if (c.decimales > 0)
                            t->SetCurrency(r, i, f.AsCurrency());
                        else
                            t->SetInteger(r, i, f.AsLargeInt());
                        break;
                    }
                    case Source::Vide:
                        break;
                    case Source::Etab:
                        texte(session_.etablissementId);
                        break;
                    case Source::Faux:
                        t->SetBoolean(r, i, false);
                        break;
                    case Source::Bord:
                        texte(texteBord);
                        break;
                    case Source::Nord:
                        // An order number is written only with its slip. BORD "0012" and NORD
                        // "00045" give "12" and "45"; with BORD null or blank, nord stays empty
                        // even if NORD has a value.
                        if (!texteBord.isEmpty() && !nord.IsNull()) texte(NombreEnTexte(nord.AsString()));
                        break;
                    case Source::Ordvarec: {
                        const QString code = ecrcod.AsString().trimmed();
                        // Both the code and a positive amount are required: an MD with 150.00 in
                        // MONTANT_SUR_EXTOURNE gets "O", while an MD with 0 or null, or another
                        // code with 150.00, leaves the field empty.
                        if ((code == QLatin1String("MD") || code == QLatin1String("RC")) && !extourne.IsNull() &&
                            extourne.AsCurrency() > Currency())
                            texte(QStringLiteral("O"));
                        break;
                    }
                }
            }
        }
        t->Save(dossier.filePath(QStringLiteral("TRREFUS.DBF")));
    });

    // A reprise skips this, as its rows already carry the id of the set. For a new set the row is
    // registered first because the stamp is the id it returns.
    if (!reprise) {
        dernierId_ = CreerTransfert(numero);
        MarquerOperation_budgetaireTransfert(dernierId_, ids);
    }
    return numero;
}

// The id is handed over as a function, not as a value, because dernierId_ is only known once
// Transfert has run. Transfert's number, or its -1, reaches jeu_ in the same way.
TResultatTransfertRejet TdmTransfertRejet::Transferer(std::int64_t transfertId) {
    return jeu_.Transferer(
        transfertId, [&] { return Transfert(transfertId); }, [&] { return dernierId_; }, avantValidation_,
        QStringLiteral("(TfrmTransfertRejet.EffectuerTRansfert"));
}

bool TdmTransfertRejet::LireTransfertPrecedent(TRejetPrecedent& precedent) {
    try {
        // When this is true the method returns at once, and `exercice` and `numero` keep the
        // values the caller gave them; they are read from the files only for a set not yet
        // received.
        if (jeu_.PrecedentRecu(precedent.etablissement)) return true;
        precedent.exercice = jeu_.PremierEntier(QStringLiteral("EXERCICE.DBF"), QStringLiteral("zexercice"));
        precedent.numero = jeu_.PremierEntier(QStringLiteral("NUMERO.DBF"), QStringLiteral("zetstrans"));
        return false;
    } catch (const std::exception& e) {
        log('E', QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmTransfertRejet.LireTransfertPrecedent"));
        throw;
    }
}

}  // namespace qor::ledrin::budget_exchange
