/*
 * Keeps the operations that explain the gap between the accountant's books and the holder's
 * balance, and prints the statement built from them. TdmDevCCPetTresor reads everything through
 * its genre: 'C' or 'T' selects the function code, the account and the operations. Operations go
 * from ChargerOperations to the window and come back to EnregistrerOperations, which hands its
 * statements to the save by state. Editer needs CalculerSoldes first, then copies what it read
 * into an OptionsEtatCCP. CreerEtatDevCCPetTresor lays out the report from those copies alone,
 * without touching the base. Signe holds the sign rule that both MontantNetCCP and the printed
 * sums follow.
 */
#include "ledrin/closing/developments/postal_treasury.h"

#include <QFont>

#include "framework/bank_identifiers.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/closing/developments/field_values.h"
#include "ledrin/closing/developments/save_by_state.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::developments {

using namespace report;
using TOperationDev = TdmDevCCPetTresor::TOperationDev;

namespace {
// Names the parameter in the two statements on ETABLISSEMENTS; it must stay the same as the
// :ETABLISSEMENT_ID written in their text.
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
// A RIB is stored without blanks; the print shows it as bank, branch, account and key (another form
// as it is).
QString RibAffiche(const QString& rib) {
    // A RIB has 23 characters: 5 for the bank, 5 for the branch, 11 for the account and 2 for the
    // key. The blanks are removed before counting, so one typed in groups is still recognised;
    // with another length the caller's own text comes back, not the normalised one.
    const QString stocke = NormaliserIdentifiantBancaire(rib);
    return stocke.size() == 23 ? FormaterRIB(stocke) : rib;
}
// The save uses this to see whether a stored operation is still the one the window read. Etat is
// left out because it exists in memory only and says nothing about the row. A new column that
// users can edit has to be added here, or another user's change to it would go unnoticed.
bool MemeOperation(const TOperationDev& a, const TOperationDev& b) {
    return a.DeveloppementCcpTresorId == b.DeveloppementCcpTresorId && a.Nature == b.Nature && a.Montant == b.Montant &&
           a.DateOperation == b.DateOperation && a.TypeOperation == b.TypeOperation;
}
// The effect of an operation type on the running amount.
int Signe(const QString& type) { return type == QLatin1String("EA") || type == QLatin1String("DA") ? 1 : -1; }
}  // namespace

// Returns the first check that fails, so an operation with neither nature nor amount gives 469 and
// not 161. With the exercise 2024, the current base accepts dates of 2024 and answers 470 for 10
// January 2025; the other base accepts that date and answers 471 for one in 2024. An invalid QDate
// has the year 0, so it is refused by the same tests.
int ControlerOperationCCP(const QString& nature, Currency montant, const QDate& date, const SessionContext& contexte) {
    if (nature.trimmed().isEmpty()) return 469;
    if (montant <= Currency()) return 161;
    if (contexte.exerciceCourant && date.year() != contexte.anneeExercice) return 470;
    if (!contexte.exerciceCourant && date.year() != contexte.anneeExercice + 1) return 471;
    return 0;
}

// Amounts are held without a sign and the type decides the direction. From 600, EA 200 and DD 50
// lead to 750, then ED 30 and DA 10 to 730. Without operations the starting balance comes back
// unchanged.
Currency MontantNetCCP(Currency soldeDebiteur, const std::vector<TOperationDev>& operations) {
    Currency r = soldeDebiteur;
    for (const TOperationDev& o : operations)
        if (o.Etat != 1) r += Signe(o.TypeOperation) > 0 ? o.Montant : -o.Montant;
    return r;
}

// The genre is put in upper case because the later tests compare with capitals. It must be 'C' or
// 'T': some methods test for one and some for the other, so a third letter would follow the
// Treasury path in one place and the postal path in another.
TdmDevCCPetTresor::TdmDevCCPetTresor(TdmMain& dm, const SessionContext& contexte, QChar genre)
    : TdmPassationMod(dm, contexte), genre_(genre.toUpper()) {}

// Fills the totals that Net, PasDebiteur and SoldeDebiteurs answer from; before the first call
// those hold zero and "no debit balance". The result has the opposite sign of SoldeDebiteurs: 600
// held there is returned as -600.
Currency TdmDevCCPetTresor::CalculerSoldes() {
    // The totals are members and Editer calls this at each print, so they restart from zero;
    // otherwise a second call would add the same movements again.
    debit_ = credit_ = soldeDebiteurs_ = Currency();
    const QString fonction = genre_ == QLatin1Char('C') ? QStringLiteral("DEPCC") : QStringLiteral("DEPTR");
    for (const handover::MouvementCompte& m :
         SelectionnerMouvements(handover::TypeSelection::Fonction, contexte_.etablissementId, fonction)) {
        debit_ += m.debit;
        credit_ += m.credit;
        soldeDebiteurs_ += handover::CalculerSolde(0, m.debit, m.credit);
    }
    unDebiteur_ = soldeDebiteurs_ > Currency();
    return -soldeDebiteurs_;
}

// The inner join answers no both when the agency has no CCP_ID and when that id matches no deposit
// account.
bool TdmDevCCPetTresor::AgenceACCP() {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM AGENCES A JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = A.CCP_ID WHERE "
                                     "A.AGENCE_ID = :A"),
                      {{QStringLiteral("A"), contexte_.agence}});
}

// Gives 0 when the establishment has no deposit account. The loading and the insertion both rely
// on that 0 to mean "no account".
std::int64_t TdmDevCCPetTresor::compteDepot() {
    return db::ScalarInteger(connexion(),
                             QStringLiteral("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = "
                                            ":ETABLISSEMENT_ID AND COMPTE_DEPOT_ID IS NOT NULL"),
                             {{kEtab, contexte_.etablissementId}}, 0);
}

// Reads the reference account, then only the holder's fields that belong to the genre; the other
// genre's stay empty. A row that isn't found leaves its fields empty rather than failing, so the
// statement can still be printed with blanks.
TdmDevCCPetTresor::CompteTenu TdmDevCCPetTresor::SelectionnerCompte() {
    CompteTenu c;
    auto r = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT R.NUMERO, R.LIBELLE FROM COMPTES_REFERENCES_PLAN R JOIN FONCTION_COMPTE F "
                                              "ON F.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID WHERE F.FONCTION_ID = :F ORDER "
                                              "BY R.NUMERO LIMIT 1"),
                               {{QStringLiteral("F"), genre_ == QLatin1Char('C') ? QStringLiteral("DEPCC") : QStringLiteral("DEPTR")}});
    if (!r->IsEmpty()) {
        c.numero = Texte(r->Fields(0));
        c.libelle = Texte(r->Fields(1));
    }
    if (genre_ == QLatin1Char('T')) {
        c.compteDepotId = compteDepot();
        // The left join keeps the account's RIB, BIC and IBAN when no holder is recorded; only
        // libelleTeneur is then empty.
        auto d = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT D.RIB, D.BIC, D.IBAN, T.LIBELLE FROM COMPTES_DEPOTS D LEFT JOIN "
                                                  "TENEURS_COMPTES T ON T.TENEUR_ID = D.TENEUR_ID WHERE D.COMPTE_DEPOT_ID = :D"),
                                   {{QStringLiteral("D"), c.compteDepotId}});
        if (!d->IsEmpty()) {
            c.rib = Texte(d->Fields(0));
            c.bic = Texte(d->Fields(1));
            c.iban = Texte(d->Fields(2));
            c.libelleTeneur = Texte(d->Fields(3));
        }
    } else {
        auto d = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT D.RIB, D.LIBELLE FROM AGENCES A JOIN COMPTES_DEPOTS D ON "
                                                  "D.COMPTE_DEPOT_ID = A.CCP_ID WHERE A.AGENCE_ID = :A"),
                                   {{QStringLiteral("A"), contexte_.agence}});
        if (!d->IsEmpty()) {
            c.ribCcp = Texte(d->Fields(0));
            c.libelleCcp = Texte(d->Fields(1));
        }
    }
    return c;
}

// Builds one statement for both genres. Values are passed as named parameters, and only fixed
// pieces of text are added to the SQL.
std::vector<TOperationDev> TdmDevCCPetTresor::ChargerOperations(bool verrouiller) {
    db::NamedValues v{{QStringLiteral("G"), QString(genre_)}, {QStringLiteral("A"), contexte_.agence}};
    QString sql = QStringLiteral(
        "SELECT DEVELOPPEMENT_CCP_TRESOR_ID, NATURE, MONTANT, DATE_OPERATION, TYPE_OPERATION FROM "
        "DEVELOPPEMENTS_CCP_TRESOR WHERE CCP_TRESOR = :G AND AGENCE_ID = :A ");
    // A row stored without an account has a null COMPTE_DEPOT_ID, and a null is never equal to a
    // parameter in SQL. COALESCE turns it into 0, the value compteDepot gives when there is no
    // account, so these rows are found again.
    if (genre_ == QLatin1Char('T')) {
        sql += QStringLiteral("AND COALESCE(COMPTE_DEPOT_ID, 0) = :D ");
        v.push_back({QStringLiteral("D"), compteDepot()});
    }
    // The save compares the stored and the read lists position by position, so this order must be
    // complete and repeatable. The id settles ties between operations of the same type.
    sql += QStringLiteral("ORDER BY TYPE_OPERATION, DEVELOPPEMENT_CCP_TRESOR_ID");
    // FOR UPDATE has to end the statement, after ORDER BY. The row locks last until the
    // transaction ends, so the locking form is meant for use inside one, as the save does.
    if (verrouiller) sql += QStringLiteral(" FOR UPDATE");
    std::vector<TOperationDev> r;
    auto q = db::OpenStatement(connexion(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        TOperationDev o;
        o.DeveloppementCcpTresorId = q->Fields(0).AsLargeInt();
        o.Nature = Texte(q->Fields(1));
        o.Montant = Montant(q->Fields(2));
        // A null date becomes an invalid QDate; two of them compare equal in MemeOperation, so a
        // missing date doesn't count as a change.
        o.DateOperation = q->Fields(3).IsNull() ? QDate() : q->Fields(3).AsDate();
        o.TypeOperation = Texte(q->Fields(4));
        // State 3 makes the save skip the line unless the window sets another state.
        o.Etat = 3;
        r.push_back(o);
    }
    return r;
}

// Supplies the steps that EnregistrerParEtat runs in its own order: lock, read again, compare,
// prepare, write. The lambdas hold references to this method's locals, which is valid because the
// save is finished before the method returns.
TdmDevCCPetTresor::Resultat TdmDevCCPetTresor::EnregistrerOperations(std::vector<TOperationDev>& lignes,
                                                                     const std::vector<TOperationDev>& lues) {
    // Shared by two steps: preparer sets it before the first line is written, and inserer reads it
    // for each new line.
    std::int64_t depot = 0;
    EcritureParEtat<TOperationDev> e;
    e.id = &TOperationDev::DeveloppementCcpTresorId;
    // The query is run for its row lock and its answer is not used, so this step doesn't refuse a
    // save. Locking the agency also covers the case where it has no operation yet and the locking
    // read finds no row to hold.
    e.verrouiller = [&] {
        db::Exists(connexion(), QStringLiteral("SELECT 1 FROM AGENCES WHERE AGENCE_ID = :A FOR UPDATE"),
                   {{QStringLiteral("A"), contexte_.agence}});
        return 0;
    };
    e.relire = [&] { return ChargerOperations(true); };
    e.meme = MemeOperation;
    // Reads the account once per save instead of once per new line. A postal operation keeps 0,
    // since it is attached to the agency alone.
    e.preparer = [&](const std::vector<TOperationDev>&) {
        depot = genre_ == QLatin1Char('T') ? compteDepot() : 0;
        return 0;
    };
    // NULLIF stores a null account for 0, the counterpart of the COALESCE in ChargerOperations.
    // The nature is trimmed before it is cut to 30 characters, so leading blanks don't use up the
    // room. The id returned is put into the line only after the commit.
    e.inserer = [&](const TOperationDev& o) {
        const std::int64_t id = dm_.GetNewId();
        db::Run(connexion(),
                QStringLiteral("INSERT INTO DEVELOPPEMENTS_CCP_TRESOR (DEVELOPPEMENT_CCP_TRESOR_ID, AGENCE_ID, "
                               "CCP_TRESOR, NATURE, MONTANT, DATE_OPERATION, TYPE_OPERATION, COMPTE_DEPOT_ID) "
                               "VALUES (:I, :A, :G, :N, :M, :DT, :T, NULLIF(:D, 0))"),
                {{QStringLiteral("I"), id},
                 {QStringLiteral("A"), contexte_.agence},
                 {QStringLiteral("G"), QString(genre_)},
                 {QStringLiteral("N"), o.Nature.trimmed().left(30)},
                 {QStringLiteral("M"), o.Montant},
                 {QStringLiteral("DT"), o.DateOperation},
                 {QStringLiteral("T"), o.TypeOperation},
                 {QStringLiteral("D"), depot}});
        return id;
    };
    e.supprimer = [&](const TOperationDev& o) {
        db::Run(connexion(),
                QStringLiteral("DELETE FROM DEVELOPPEMENTS_CCP_TRESOR WHERE DEVELOPPEMENT_CCP_TRESOR_ID = :I"),
                {{QStringLiteral("I"), o.DeveloppementCcpTresorId}});
    };
    // Writes the nature, the amount and the date only; the type, the agency and the account stay
    // as they were inserted.
    e.modifier = [&](const TOperationDev& o) {
        db::Run(connexion(),
                QStringLiteral("UPDATE DEVELOPPEMENTS_CCP_TRESOR SET NATURE = :N, MONTANT = :M, DATE_OPERATION = "
                               ":DT WHERE DEVELOPPEMENT_CCP_TRESOR_ID = :I"),
                {{QStringLiteral("N"), o.Nature.trimmed().left(30)},
                 {QStringLiteral("M"), o.Montant},
                 {QStringLiteral("DT"), o.DateOperation},
                 {QStringLiteral("I"), o.DeveloppementCcpTresorId}});
    };
    return EnregistrerParEtat<Resultat>(dm_, lignes, lues, e);
}

// Reads first, then builds the report and hands it to `apercu`, which decides how it is shown. The
// caller's flag is cleared at the start, so it reads false if a read throws.
void TdmDevCCPetTresor::Editer(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    if (imprime) *imprime = false;
    std::vector<TOperationDev> operations;
    OptionsEtatCCP o;
    // Every read of the statement is made inside this one call, and the results go to locals and
    // members used after it.
    dm_.LectureCoherente([&] {
        // Must come before PasDebiteur, which answers from the flag set here, and before the
        // totals are copied into the options.
        CalculerSoldes();
        const CompteTenu c = SelectionnerCompte();
        // No debit balance: the chapters print their empty type groups only.
        if (!PasDebiteur()) operations = ChargerOperations();
        o.genre = genre_;
        o.numeroCompte = c.numero;
        if (genre_ == QLatin1Char('T')) {
            // Only the letter O, in either case and with blanks around it ignored, selects the BIC
            // and IBAN; an empty setting or another value prints the RIB.
            const bool sepa =
                db::ScalarString(connexion(), QStringLiteral("SELECT SEPA FROM CONSTANTES")).trimmed().toUpper() ==
                QLatin1String("O");
            o.holder1 = sepa ? QStringLiteral("BIC :   ") + c.bic + QStringLiteral("    IBAN :   ") + c.iban
                             : QStringLiteral("n° ") + RibAffiche(c.rib);
            o.holder2 = c.libelleTeneur;
        } else {
            o.holder1 = c.ribCcp;
            o.holder2 = c.libelleCcp;
        }
        auto e = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT COMPTABLE, VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = "
                                                  ":ETABLISSEMENT_ID"),
                                   {{kEtab, contexte_.etablissementId}});
        if (!e->IsEmpty()) {
            o.comptable = Texte(e->Fields(0));
            o.ville = Texte(e->Fields(1));
        }
    });
    o.academie = entete.academie;
    o.date = contexte_.dateTravail;
    o.debit = debit_;
    o.credit = credit_;
    // The running amount starts from the debit balance of the books.
    o.soldeDebiteur = Net() < Currency() ? debit_ - credit_ : Currency();
    auto etat = CreerEtatDevCCPetTresor(operations, o, entete);
    bool fait = false;
    // The flag is read as soon as `apercu` returns, so a printing that completes later isn't
    // reported. Showing the preview without printing leaves it false.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
}

namespace {
// Sizes are in millimetres. An A4 sheet on its side is 297 wide, which leaves 284.3 between two
// margins of 6.35; the amount column, 52 wide from 232, ends exactly at 284.
constexpr double kLigne = 4.5;
constexpr double kLargeur = 284;
// Top alignment is added here, so callers give the horizontal side only. The item is returned by
// reference to let them chain setBold.
TextItem& texte(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigne));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}
// The words "à ajouter" and "à déduire" must agree with Signe: EA and DA add, DD and ED subtract.
// The last line serves DA and also whatever type isn't tested above it.
QString TitreType(const QString& type) {
    if (type == QLatin1String("EA")) return QStringLiteral("1 - RECETTES (à ajouter)");
    if (type == QLatin1String("DD")) return QStringLiteral("2 - DEPENSES (à déduire)");
    if (type == QLatin1String("ED")) return QStringLiteral("1 - RECETTES (à déduire)");
    return QStringLiteral("2 - DEPENSES (à ajouter)");
}
}  // namespace

// Builds the data rows first, then the sums, then the bands. Bands refer to columns, sums and
// groups by name, so a renamed one has to be changed in both places.
std::unique_ptr<Report> CreerEtatDevCCPetTresor(const std::vector<TOperationDev>& operations, const OptionsEtatCCP& options,
                                                const TEntetePage& entete) {
    const bool ccp = options.genre == QLatin1Char('C');
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu/Impression du développement de solde du compte Trésor"));
    r->setDocumentName(QStringLiteral("Etat developpement compte Tresor"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;

    // Chapter II (EA before DD), then chapter III (ED before DA); each type once without operation so
    // that every type group prints.
    auto source = std::make_unique<TableDataSource>(QStringList{"CHAPITRE", "TYPE", "NATURE", "MONTANT", "DATE", "SIGNE"});
    // Groups break when CHAPITRE or TYPE changes from one row to the next, so the rows of a type
    // must follow one another and this order is the printed one. It doesn't depend on the order of
    // `operations`. A DD of 50 gives MONTANT 50 for the detail and SIGNE -50 for the sums.
    for (const char* type : {"EA", "DD", "ED", "DA"}) {
        const QString t = QString::fromLatin1(type);
        const QString chapitre = t == QLatin1String("EA") || t == QLatin1String("DD") ? QStringLiteral("II") : QStringLiteral("III");
        source->addRow({chapitre, t, QVariant(), QVariant(), QVariant(), QVariant()});
        for (const TOperationDev& o : operations)
            if (o.Etat != 1 && o.TypeOperation == t)
                source->addRow({chapitre, t, o.Nature, QVariant::fromValue(o.Montant), entete.Date(o.DateOperation),
                                QVariant::fromValue(Signe(t) > 0 ? o.Montant : -o.Montant)});
    }
    r->setDataSource(std::move(source));
    // COURANT is never reset, so it runs through both chapters: from 600, EA 200 and DD 50 bring
    // it to 750 at the end of chapter II, and ED 30 and DA 10 to 730 at the end.
    r->addSum(QStringLiteral("COURANT"), QStringLiteral("SIGNE")).setInitialValue(options.soldeDebiteur);
    // With the same operations this sum is 150 for chapter II and -20 for chapter III, as it
    // starts again from zero at each chapter and leaves out the opening balance.
    r->addSum(QStringLiteral("NET_CHAPITRE"), QStringLiteral("SIGNE")).resetOnGroup(QStringLiteral("chapitre"));
    r->addSum(QStringLiteral("TOTAL_TYPE"), QStringLiteral("SIGNE")).resetOnGroup(QStringLiteral("type"));

    Band& e = r->addBand(BandKind::PageHeader);
    e.setHeight(16);
    texte(e, QStringLiteral("Académie de ") + options.academie, 0, 0, 120);
    texte(e, QStringLiteral("Exercice ") + QString::number(entete.exercice), 0, 4.5, 60);
    texte(e, QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), 70, 0, 170);
    texte(e, QStringLiteral("Page n°"), kLargeur - 30, 0, 15, Qt::AlignRight);
    e.addSystem(SystemValue::PageNumber, QRectF(kLargeur - 14, 0, 14, kLigne)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(e, QStringLiteral("REPORT"), 180, 10, 50);
    // Brings the running amount of the preceding pages to the top of this one, from the same sum
    // that gives the final net amount.
    e.addVariable(QStringLiteral("COURANT"), VariableView::CarriedIn, QRectF(232, 10, 52, kLigne), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);

    // The first block: only above chapter II.
    Group& chapitre = r->addGroup(QStringLiteral("chapitre"), QStringLiteral("CHAPITRE"));
    // Chapter III therefore begins on a fresh page, even when chapter II has only its empty type
    // groups.
    chapitre.setNewPage(true);
    Band& premier = chapitre.header();
    premier.setHeight(62);
    texte(premier, QStringLiteral("ETAT DE DEVELOPPEMENT ET D'ACCORD DU SOLDE"), 0, 0, kLargeur, Qt::AlignHCenter).setBold(true);
    texte(premier, ccp ? QStringLiteral("COMPTE COURANT POSTAL") : QStringLiteral("COMPTE DE DEPOTS DE FONDS AU TRESOR"), 0, 5,
          kLargeur, Qt::AlignHCenter)
        .setBold(true);
    texte(premier, QStringLiteral("AGENT COMPTABLE ") + options.comptable, 0, 11, 140);
    // holder1 differs by genre: the postal one is the bare account number and needs the words in
    // front of it, while the Treasury one already carries its "n°" or "BIC" and takes a line of
    // its own.
    if (ccp) {
        texte(premier, QStringLiteral("C.C.P. n° ") + options.holder1, 150, 11, 134);
        texte(premier, QStringLiteral("tenu par le Centre de chèques postaux :"), 150, 16, 134);
    } else {
        texte(premier, QStringLiteral("Compte de dépôts de fonds"), 150, 11, 134);
        texte(premier, options.holder1, 150, 16, 134);
        texte(premier, QStringLiteral("tenu par le comptable du Trésor :"), 150, 21, 134);
    }
    texte(premier, options.holder2, 150, 26, 134);
    texte(premier, QStringLiteral("au ") + entete.Date(options.date), 0, 21, 80);
    texte(premier, QStringLiteral("Compte ") + options.numeroCompte, 0, 26, 80);
    const Currency solde = options.credit - options.debit;
    const auto montant = [&](const QString& libelle, Currency c, double y) {
        texte(premier, libelle, 0, y, 30);
        // The amount is captured by value because the report is rendered after this function has
        // returned; a reference to a local would no longer be valid.
        premier.addComputed([c](const RenderContext&) -> ComputedValue { return c; }, QRectF(30, y, 40, kLigne))
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
    };
    montant(QStringLiteral("Débit    ..."), options.debit, 31);
    montant(QStringLiteral("Crédit   ..."), options.credit, 35.5);
    // The balance is printed without a sign, so a debit of 400 and a credit of 1000 show 600, as
    // the reverse would. The words added beside it for a credit balance tell the two apart.
    montant(QStringLiteral("Solde   ..."), solde < Currency() ? -solde : solde, 40);
    if (options.credit > options.debit) texte(premier, QStringLiteral("Anormalement créditeur"), 75, 40, 60);
    texte(premier, QStringLiteral("DETAIL DES OPERATIONS FORMANT LE SOLDE DU COMPTE"), 0, 46, kLargeur, Qt::AlignHCenter)
        .setBold(true);
    texte(premier, QStringLiteral("I - Solde débiteur d'après les écritures du comptable"), 0, 52, 180).setBold(true);
    const Currency depart = options.soldeDebiteur;
    premier.addComputed([depart](const RenderContext&) -> ComputedValue { return depart; }, QRectF(232, 52, 52, kLigne))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The header belongs to the chapter group and would come up for chapter III as well; hiding it
    // there keeps the identification and the opening balance at the head of the statement.
    premier.setBeforePrint([](BandEvent& ev) { ev.band().setVisible(ev.text(QStringLiteral("CHAPITRE")) == QLatin1String("II")); });
    Band& netChapitre = chapitre.footer();
    netChapitre.setHeight(7);
    texte(netChapitre, QStringLiteral("MONTANT NET (à reporter)"), 120, 1, 100).setBold(true);
    netChapitre.addVariable(QStringLiteral("NET_CHAPITRE"), VariableView::Current, QRectF(232, 1, 52, kLigne), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);

    // The chapter's title and columns, again at the top of each of its pages.
    Group& titre = r->addGroup(QStringLiteral("titre"), QStringLiteral("CHAPITRE"));
    // This second group breaks on the same column as the first one. It is separate so that the
    // title and columns can be repeated on following pages without repeating the large first
    // block.
    titre.setReprintHeader(true);
    titre.setMinimumSpace(25.4);
    Band& t = titre.header();
    t.setHeight(20);
    const QString ii1 = ccp ? QStringLiteral("II - Opérations imputées au compte courant par le service des chèques postaux avant "
                                             "la présente édition,")
                            : QStringLiteral("II - Opérations imputées au compte de dépôts de fonds par le comptable du Trésor "
                                             "désigné ci-dessus avant la présente édition,");
    const QString ii2 = QStringLiteral("et non comprises dans les écritures de l'agent comptable");
    const QString iii1 = ccp ? QStringLiteral("III - Opérations imputées au compte courant par l'agent comptable avant la "
                                              "présente édition,")
                             : QStringLiteral("III - Opérations imputées au compte de dépôts de fonds par l'agent comptable "
                                              "désigné d'autre part");
    const QString iii2 = ccp ? QStringLiteral("et non comprises dans les écritures des chèques postaux")
                             : QStringLiteral("avant la présente édition, et non comprises dans les écritures du comptable du "
                                              "Trésor");
    // One header serves both chapters, so the wording is chosen at rendering time from the row's
    // CHAPITRE. The texts are copied into the lambda, since it outlives this function.
    t.addComputed([=](const RenderContext& c) -> ComputedValue { return c.text(QStringLiteral("CHAPITRE")) == QLatin1String("II") ? ii1 : iii1; },
                  QRectF(0, 0, kLargeur, kLigne))
        .setBold(true);
    t.addComputed([=](const RenderContext& c) -> ComputedValue { return c.text(QStringLiteral("CHAPITRE")) == QLatin1String("II") ? ii2 : iii2; },
                  QRectF(0, 4.5, kLargeur, kLigne))
        .setBold(true);
    texte(t, QStringLiteral("Date de passation des écritures"), 0, 10, 90, Qt::AlignHCenter);
    texte(t, ccp ? QStringLiteral("Par le service des chèques postaux") : QStringLiteral("Par Le comptable du Trésor"), 0, 14.5,
          45, Qt::AlignHCenter);
    texte(t, QStringLiteral("Par l'agent comptable"), 45, 14.5, 45, Qt::AlignHCenter);
    texte(t, QStringLiteral("Nature des opérations"), 95, 12, 130, Qt::AlignHCenter);
    texte(t, QStringLiteral("Montant"), 232, 12, 52, Qt::AlignRight);

    Group& type = r->addGroup(QStringLiteral("type"), QStringLiteral("TYPE"));
    type.setMinimumSpace(25.4);
    Band& th = type.header();
    th.setHeight(6);
    th.addComputed([](const RenderContext& c) -> ComputedValue { return TitreType(c.text(QStringLiteral("TYPE"))); },
                   QRectF(95, 0.5, 130, kLigne))
        .setBold(true);
    Band& tf = type.footer();
    tf.setHeight(6);
    texte(tf, QStringLiteral("TOTAL"), 95, 0.5, 130, Qt::AlignRight).setBold(true);
    tf.addVariable(QStringLiteral("TOTAL_TYPE"), VariableView::Current, QRectF(232, 0.5, 52, kLigne), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kLigne);
    d.addField(QStringLiteral("DATE"), QRectF(0, 0, 45, kLigne)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d.addField(QStringLiteral("NATURE"), QRectF(95, 0, 130, kLigne));
    // Shows the amount as entered, without a sign; the type's heading says whether it is added or
    // deducted, and the totals work from SIGNE.
    d.addField(QStringLiteral("MONTANT"), QRectF(232, 0, 52, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band& fin = r->addBand(BandKind::Summary);
    fin.setHeight(50);
    texte(fin, QStringLiteral("MONTANT NET"), 120, 2, 100).setBold(true);
    // Ends on the same figure as MontantNetCCP for the same opening balance and operations: both
    // use Signe and both leave out the deleted lines.
    auto& net = fin.addVariable(QStringLiteral("COURANT"), VariableView::Current, QRectF(232, 2, 52, kLigne), masque);
    net.setAlignment(Qt::AlignRight | Qt::AlignTop);
    net.setBold(true);
    texte(fin, QStringLiteral("TOTAL égal au solde créditeur du compte courant "), 0, 8, 200);
    if (ccp) {
        texte(fin, QStringLiteral("d'après les écritures du comptable du services des chèques"), 0, 12.5, 200);
        texte(fin, QStringLiteral("postaux."), 0, 17, 200);
    } else {
        texte(fin, QStringLiteral("d'après les écritures du comptable du Trésor."), 0, 12.5, 200);
    }
    texte(fin, QStringLiteral("A ") + options.ville + QStringLiteral(", Le ") + entete.Date(options.date), 0, 24, 120);
    texte(fin, QStringLiteral("L'Agent comptable,"), 0, 29, 120);
    texte(fin, options.comptable, 0, 34, 120);
    texte(fin, ccp ? QStringLiteral("Le Chef du centre de Chèques Postaux,") : QStringLiteral("Le (1)"), 170, 29, 114);
    // The note explains the "(1)" that stands for the signatory's title, which appears in the
    // Treasury form only.
    if (!ccp)
        texte(fin, QStringLiteral("(1) Désignation du comptable du Trésor chargé de la tenue du compte de dépôts de fonds."),
              0, 44, kLargeur);
    return r;
}

}  // namespace qor::ledrin::developments
