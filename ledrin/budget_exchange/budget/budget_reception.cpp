/*
 * Checks a received budget set, then stores its service credits in the base. Controler unzips the
 * set, reads its DBF files into a Controle and puts the reason for a refusal in refus. Executer
 * writes that Controle and relies on the caller having found refus empty. References are stored
 * before services, because a new service row needs the id of its reference. A lock wait while
 * storing ends the attempt, and a new transaction replays it from the same Controle.
 */
#include "ledrin/budget_exchange/budget/budget_reception.h"

#include <QDir>
#include <map>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

// Counts the first try too: Executer opens at most ten transactions before it gives up.
constexpr int kTentatives = 10;
const QString kServices = QStringLiteral("SERVICES.DBF");
const QString kEtablis = QStringLiteral("ETABLIS.DBF");
const QString kExercice = QStringLiteral("EXERCICE.DBF");
const QString kReferences = QStringLiteral("SERVICES_REFERENCES.DBF");

// Columns are looked up by name before the rows are walked, so a missing one stops the reading
// with a message naming column and file, and no negative index reaches the row reads.
int champ(const dbf::DbfTable& t, const QString& nom, const QString& fichier) {
    const int f = t.FieldIndex(nom);
    if (f < 0) throw EQorError(QStringLiteral("Le champ %1 est absent du fichier %2.").arg(nom, fichier));
    return f;
}

// A null cell and a blank one both come out as an empty text, so later code can test isEmpty()
// alone, for example to store a null TYPE_SERVICE.
QString texte(const dbf::DbfTable& t, int r, int f) { return t.IsNull(r, f) ? QString() : t.AsString(r, f).trimmed(); }

// The number goes through text and a double, so a value written with decimals still counts:
// "2024.00" gives 2024. The cast drops any fraction, and a null, blank or unreadable cell gives 0.
int entier(const dbf::DbfTable& t, int r, int f) {
    return t.IsNull(r, f) ? 0 : static_cast<int>(t.AsString(r, f).trimmed().toDouble());
}

// A lock held past the wait while storing: the attempt starts again in a new transaction.
struct EAttenteVerrou : EDBMAJImpossible {
    using EDBMAJImpossible::EDBMAJImpossible;
};

// A lock held past the wait becomes the retry signal; any other database error goes up as it is.
[[noreturn]] void relancer(TdmMain& dm, const db::DbError& e, const QString& texteJournal, const QString& detail) {
    // Logged before the choice below, so an attempt that will be replayed leaves a trace just like
    // one that fails for good.
    dm.Log('I', texteJournal + QLatin1Char(' ') + QString::fromUtf8(e.what()), detail);
    if (e.code() == 1205) throw EAttenteVerrou(QStringLiteral("Mise à jour de la base impossible"));
    // A bare throw sends up the exception being handled with its own type, so this function may
    // only be called from inside a catch block; with no exception in flight it would end the
    // program.
    throw;
}

// A service as the base compares it: code and use, letter case and trailing blanks aside.
QString cleService(const QString& code, const QString& utilisation) {
    // Code "ab1 " with use "d" gives "AB1|D". The bar keeps the parts apart: code "A" with use
    // "BC" and code "AB" with use "C" stay two different keys.
    return (code.trimmed() + QLatin1Char('|') + utilisation.trimmed()).toUpper();
}

// The budget set, each field sized by the budget program after its own column: every row of the
// establishment and year, credits exact to the year's decimals, texts without control characters.
std::vector<FichierJeu> jeuBudget(bool avecReferences) {
    const auto C = [](const char* nom, UsageChamp usage = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'C', 0, 0, usage, {}, {}};
    };
    const auto N = [](const char* nom, UsageChamp usage = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'N', 0, 0, usage, {}, {}};
    };
    // ControlerJeu works from these descriptions, so a column that Controler reads has to be
    // listed here under the same name. The usages mark the establishment, the year and the amount;
    // the other columns are plain values.
    std::vector<FichierJeu> f{
        {kEtablis, {C("CODETABLIS", UsageChamp::Etablissement), N("TYPESTRUC")}},
        {kExercice, {N("ZEXERCICE", UsageChamp::Exercice)}},
        {kServices, {C("SERNUM"), C("SERDR"), N("CREDISP", UsageChamp::Montant)}}};
    if (avecReferences)
        f.push_back({kReferences, {C("SERVICE"), C("LIBELLE"), C("C_SERV"), C("PREDEFINI"), C("STOCK")}});
    return f;
}

// Each service of the set once by code and use, and each reference once by code, as the base compares
// them (letter case and trailing blanks aside): a second row would leave the line the last credit read.
CoherenceJeu coherenceBudget(bool avecReferences) {
    CoherenceJeu c;
    // Uniqueness is on the pair, as in cleService: one code may come twice, once with "D" and once
    // with "R", while a reference goes by its code alone.
    c.uniques.push_back({kServices, {QStringLiteral("SERNUM"), QStringLiteral("SERDR")}, {}, {}, true});
    if (avecReferences) c.uniques.push_back({kReferences, {QStringLiteral("SERVICE")}, {}, {}, true});
    return c;
}

}  // namespace

QString LibelleUtilisationBudget(const QString& utilisation) {
    // Blanks are trimmed but letter case counts: " D " gives "Dépenses", while "d" comes back as
    // "d".
    const QString u = utilisation.trimmed();
    if (u == QLatin1String("D")) return QStringLiteral("Dépenses");
    if (u == QLatin1String("R")) return QStringLiteral("Recettes");
    if (u.isEmpty()) return QStringLiteral("Recettes et dépenses");
    return u;
}

QStringList TdmAssistRecepBudget::Fichiers(bool avecReferences) {
    QStringList f{kServices, kEtablis, kExercice};
    // Has to follow the same flag as jeuBudget, which describes the references file under the same
    // condition.
    if (avecReferences) f << kReferences;
    return f;
}

TdmAssistRecepBudget::TdmAssistRecepBudget(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

bool TdmAssistRecepBudget::ComptaBudgetaireIntegree() {
    // Letter case and outer blanks are put aside, so "o " counts as yes. Any other value, an empty
    // one included, makes Controler expect the service references in the set.
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT COMPTA_BUD FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                            {{QStringLiteral("e"), ctx_.etablissementId}})
               .trimmed()
               .toUpper() == QLatin1String("O");
}

// Zero and negative credits are left out: of 150, 0 and -20 only 150 is kept. Executer stores the
// full services list instead, so a credit brought down to zero still reaches the base.
std::vector<ServiceBudgetRecu> TdmAssistRecepBudget::Controle::ServicesCredites() const {
    std::vector<ServiceBudgetRecu> r;
    for (const ServiceBudgetRecu& s : services)
        if (s.credisp > Currency()) r.push_back(s);
    return r;
}

// A refusal comes back as text in refus, with whatever was read so far left in the other fields.
// The steps lean on each other: the accounting flag decides which files are asked for, the files
// must be in the work folder before they are read, and the values are compared with the session
// only once they have proved readable.
TdmAssistRecepBudget::Controle TdmAssistRecepBudget::Controler(TdmReceptions& receptions, const QString& dossierTransfert,
                                                               const QString& dossierTravail) {
    Controle c;
    if (dossierTransfert.trimmed().isEmpty()) {
        c.refus = QStringLiteral("Veuillez renseigner le dossier de transfert.");
        return c;
    }
    try {
        c.avecReferences = !ComptaBudgetaireIntegree();
        receptions.DezipTransfert(dossierTravail, dossierTransfert, Genre,
                                  PartieEtablissementTransfert(ctx_.etablissementId), ctx_.anneeExercice,
                                  Fichiers(c.avecReferences));
    } catch (const EQorError& e) {
        c.refus = e.Message();
        return c;
    } catch (const db::DbError& e) {
        c.refus = QString::fromUtf8(e.what());
        return c;
    }
    // The absent files among these three are gathered before refusing, so the journal names them
    // together while the user gets one general message.
    QStringList manquants;
    for (const QString& f : {kServices, kEtablis, kExercice})
        if (!TdmTransferts::FichiersPresents(dossierTravail, {f})) manquants << f;
    if (!manquants.isEmpty()) {
        dm_.Log('I', QStringLiteral("LEDRIN : fichiers absents du transfert : ") + manquants.join(QStringLiteral(", ")),
                QStringLiteral("TfrmAssistRecepBudget.TrouveFichiersTransfert"));
        c.refus = QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
        return c;
    }
    // The checks and reads below go through dossier_, so it must be set before the first
    // ControlerJeu. It stays set after Controler returns.
    FixeCheminDBF(dossierTravail);
    int typeEtab = 0;
    try {
        // Every value is readable and laid out as it should before the set says whose it is.
        AttenduJeu valeurs = AttenduJeu::DuContexte(ctx_);
        // With this off, a set from another establishment or year gets through the first pass and
        // is refused by the comparisons further down, with their plainer messages.
        valeurs.appartenance = false;
        ControlerJeu(dossier_, jeuBudget(c.avecReferences), valeurs, coherenceBudget(c.avecReferences));
        const QDir d(dossier_);
        {
            const auto t = dbf::DbfTable::Open(d.filePath(kEtablis));
            const int code = champ(*t, QStringLiteral("CODETABLIS"), kEtablis);
            const int type = champ(*t, QStringLiteral("TYPESTRUC"), kEtablis);
            // The first row not marked deleted speaks for the whole file. If there is none,
            // codetablis stays empty and typeStruc stays 0, and the comparisons below work on
            // those values.
            for (int r = 0; r < t->RecordCount(); ++r) {
                if (t->IsDeleted(r)) continue;
                c.codetablis = texte(*t, r, code);
                c.typeStruc = entier(*t, r, type);
                break;
            }
        }
        {
            const auto t = dbf::DbfTable::Open(d.filePath(kExercice));
            const int ex = champ(*t, QStringLiteral("ZEXERCICE"), kExercice);
            for (int r = 0; r < t->RecordCount(); ++r) {
                if (t->IsDeleted(r)) continue;
                c.exercice = entier(*t, r, ex);
                break;
            }
        }
        {
            const auto t = dbf::DbfTable::Open(d.filePath(kServices));
            const int sernum = champ(*t, QStringLiteral("SERNUM"), kServices);
            const int serdr = champ(*t, QStringLiteral("SERDR"), kServices);
            const int credisp = champ(*t, QStringLiteral("CREDISP"), kServices);
            for (int r = 0; r < t->RecordCount(); ++r) {
                if (t->IsDeleted(r)) continue;
                // A null credit is taken as zero and the service stays in the list, so its stored
                // credit will be set to zero.
                c.services.push_back({texte(*t, r, sernum), texte(*t, r, serdr),
                                      t->IsNull(r, credisp) ? Currency() : t->AsCurrency(r, credisp)});
            }
        }
        if (c.avecReferences) {
            const auto t = dbf::DbfTable::Open(d.filePath(kReferences));
            const int service = champ(*t, QStringLiteral("SERVICE"), kReferences);
            const int libelle = champ(*t, QStringLiteral("LIBELLE"), kReferences);
            const int cserv = champ(*t, QStringLiteral("C_SERV"), kReferences);
            const int predefini = champ(*t, QStringLiteral("PREDEFINI"), kReferences);
            const int stock = champ(*t, QStringLiteral("STOCK"), kReferences);
            for (int r = 0; r < t->RecordCount(); ++r) {
                if (t->IsDeleted(r)) continue;
                c.references.push_back({texte(*t, r, service), texte(*t, r, libelle), texte(*t, r, cserv),
                                        texte(*t, r, predefini), texte(*t, r, stock)});
            }
        }
        // COALESCE turns a structure that was not entered into 0, which is also what entier gives
        // for an empty TYPESTRUC, so two blanks agree in the comparison below.
        typeEtab = static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(TYPE_STRUCTURE, 0) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("e"), ctx_.etablissementId}}));
    } catch (const std::exception& e) {
        c.refus = QString::fromUtf8(e.what());
        return c;
    }
    // Only the first reason that holds is reported. In the last test a TYPE_STRUCTURE of 2 is
    // expected as 1 in the file, so 2 against 1 passes and 2 against 2 is refused; any other value
    // must be equal on both sides.
    if (c.codetablis != ctx_.etablissementId.trimmed())
        c.refus = QStringLiteral("Le transfert ne concerne pas cet établissement.");
    else if (c.exercice != ctx_.anneeExercice)
        c.refus = QStringLiteral("Le transfert ne concerne pas l'exercice en cours.");
    else if (c.ServicesCredites().empty())
        c.refus = QStringLiteral("Le transfert est vide.");
    else if (c.typeStruc != (typeEtab == 2 ? 1 : typeEtab))
        c.refus = QStringLiteral("La structure du budget réceptionné ne correspond pas à celle saisie.");
    if (c.refus.isEmpty()) {
        // The whole set, row by row, before anything is stored.
        try {
            // This second pass uses the full context, ownership included. Only ETransfertInvalide
            // becomes a refusal here; any other exception leaves Controler.
            ControlerJeu(dossier_, jeuBudget(c.avecReferences), AttenduJeu::DuContexte(ctx_),
                         coherenceBudget(c.avecReferences));
        } catch (const ETransfertInvalide& e) {
            c.refus = e.Message();
        }
    }
    return c;
}

// Must run before RecevoirServices in the same transaction, since that method reads the references
// table again and finds the new ids there. The lookup stands outside the try, so its errors go up
// without passing through relancer.
void TdmAssistRecepBudget::RecevoirServicesReferences(const std::vector<ReferenceServiceRecue>& references) {
    db::Connection& cx = dm_.MyConnection();
    for (const ReferenceServiceRecue& r : references) {
        const db::NamedValues cle{{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("c"), r.service}};
        // The -1 is the answer for a code with no row, and the sign of id then chooses between
        // insert and update.
        const std::int64_t id = db::ScalarInteger(
            cx, QStringLiteral("SELECT SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :e AND "
                               "CODE = :c LIMIT 1 FOR UPDATE"),
            cle, -1);
        try {
            if (id < 0) {
                // An empty cServ is stored as null. An empty predefini or stock becomes "N", and a
                // longer text is cut to its first character: "OUI" gives "O".
                db::Run(cx,
                        QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, "
                                       "LIBELLE, TYPE_SERVICE, PREDEFINI, STOCK) VALUES (:id, :e, :c, :l, :t, :p, :s)"),
                        {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
                         {QStringLiteral("e"), ctx_.etablissementId},
                         {QStringLiteral("c"), r.service},
                         {QStringLiteral("l"), r.libelle},
                         {QStringLiteral("t"), r.cServ.isEmpty() ? db::Value() : db::Value(r.cServ)},
                         {QStringLiteral("p"), r.predefini.isEmpty() ? QStringLiteral("N") : r.predefini.left(1)},
                         {QStringLiteral("s"), r.stock.isEmpty() ? QStringLiteral("N") : r.stock.left(1)}});
            } else {
                // PREDEFINI and STOCK are left out, so an existing reference keeps its own and
                // takes only the label and the type from the set.
                db::Run(cx,
                        QStringLiteral("UPDATE SERVICES_REFERENCES SET LIBELLE = :l, TYPE_SERVICE = :t "
                                       "WHERE SERVICE_REFERENCE_ID = :id"),
                        {{QStringLiteral("id"), static_cast<long long>(id)},
                         {QStringLiteral("l"), r.libelle},
                         {QStringLiteral("t"), r.cServ.isEmpty() ? db::Value() : db::Value(r.cServ)}});
            }
        } catch (const db::DbError& e) {
            relancer(dm_, e, QStringLiteral("LEDRIN : mise à jour dans la table SERVICES_REFERENCES impossible."),
                     QStringLiteral("TdmAssistRecepBudget.MajServiceRef"));
        }
    }
}

// Two maps spare a lookup query per service: connus leads from code and use to a service id,
// references from the code alone to a reference id. Keys are trimmed and upper-cased alike when
// filled and when searched; changing one side only would turn updates into inserts or report
// references as missing.
void TdmAssistRecepBudget::RecevoirServices(const std::vector<ServiceBudgetRecu>& services) {
    db::Connection& cx = dm_.MyConnection();
    const db::NamedValues etab{{QStringLiteral("e"), ctx_.etablissementId}};
    // The establishment's services and references, read once under lock: they are what general
    // accounting knows now, another reception's included.
    std::map<QString, std::int64_t> connus, references;
    {
        auto q = db::OpenStatement(cx,
                                   QStringLiteral("SELECT r.CODE, s.UTILISATION, s.SERVICE_ID FROM SERVICES s JOIN "
                                                  "SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID "
                                                  "WHERE r.ETABLISSEMENT_ID = :e ORDER BY s.SERVICE_ID FOR UPDATE"),
                                   etab);
        // emplace keeps the first id met for a key and the rows come by ascending SERVICE_ID, so
        // if two stored services share a code and use, the one with the lowest id receives the
        // credit.
        for (; !q->Eof(); q->Next())
            connus.emplace(cleService(q->Fields(0).AsString(), q->Fields(1).AsString()), q->Fields(2).AsLargeInt());
    }
    {
        auto q = db::OpenStatement(cx,
                                   QStringLiteral("SELECT CODE, SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES WHERE "
                                                  "ETABLISSEMENT_ID = :e ORDER BY SERVICE_REFERENCE_ID FOR UPDATE"),
                                   etab);
        for (; !q->Eof(); q->Next()) references.emplace(q->Fields(0).AsString().trimmed().toUpper(), q->Fields(1).AsLargeInt());
    }
    for (const ServiceBudgetRecu& s : services) {
        const auto connu = connus.find(cleService(s.sernum, s.serdr));
        if (connu != connus.end()) {
            try {
                // The received amount replaces the stored one and is not added to it: 100 stored
                // and 150 received leave 150.
                db::Run(cx,
                        QStringLiteral("UPDATE SERVICES SET CREDITS_COMPTABLE = :m, VISIBLE_COMPTABLE = 'O' "
                                       "WHERE SERVICE_ID = :id"),
                        {{QStringLiteral("id"), static_cast<long long>(connu->second)}, {QStringLiteral("m"), s.credisp}});
            } catch (const db::DbError& e) {
                relancer(dm_, e, QStringLiteral("LEDRIN : mise à jour dans la table SERVICES impossible."),
                         QStringLiteral("TdmAssistRecepBudget.MAJService"));
            }
            continue;
        }
        const auto reference = references.find(s.sernum.trimmed().toUpper());
        // Ends the whole reception, not just this service: Executer does not replay this error,
        // and the rows already written go with the uncommitted transaction.
        if (reference == references.end())
            throw EQorError(QStringLiteral("Le service %1 n'a pas de référence dans l'établissement.").arg(s.sernum));
        const std::int64_t id = dm_.GetNewId();
        try {
            db::Run(cx,
                    QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, "
                                   "CREDITS_COMPTABLE, VISIBLE_COMPTABLE) VALUES (:id, :r, :u, :m, 'O')"),
                    {{QStringLiteral("id"), static_cast<long long>(id)},
                     {QStringLiteral("r"), static_cast<long long>(reference->second)},
                     {QStringLiteral("u"), s.serdr},
                     {QStringLiteral("m"), s.credisp}});
        } catch (const db::DbError& e) {
            relancer(dm_, e, QStringLiteral("LEDRIN : insertion dans la table SERVICES impossible."),
                     QStringLiteral("TdmAssistRecepBudget.InsereService"));
        }
        // A set that names one service twice updates the one it created.
        connus.emplace(cleService(s.sernum, s.serdr), id);
    }
}

void TdmAssistRecepBudget::Executer(const Controle& controle) {
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        // The guard lives inside the loop body, so a continue destroys it and undoes the attempt
        // before the next turn opens a transaction. The maps of RecevoirServices are local and are
        // rebuilt too, so no id from an undone attempt is used again.
        TransactionGuard t(dm_);
        try {
            // One reception at a time per establishment: a second user waits here, then finds the
            // services the first one created instead of creating them twice (the lookups are locking
            // reads, so they see what was committed while this transaction waited).
            db::ScalarString(dm_.MyConnection(),
                             QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e "
                                            "FOR UPDATE"),
                             {{QStringLiteral("e"), ctx_.etablissementId}});
            if (controle.avecReferences) RecevoirServicesReferences(controle.references);
            RecevoirServices(controle.services);
        } catch (const db::DbLockTimeout&) {
            // This type covers a wait met outside relancer, as in the locking lookups;
            // EAttenteVerrou covers the writes that go through it.
            continue;  // rolled back by the guard; a new transaction starts
        } catch (const EAttenteVerrou&) {
            continue;
        }
        // Outside the try on purpose of the flow: an error raised by the commit goes to the caller
        // and is not replayed.
        t.Commit();
        return;
    }
    // Reached only when each of the ten attempts ended on a lock wait.
    throw EDBMAJImpossible(QStringLiteral("Base en cours de modifications. Veuillez réessayer ultérieurement. "));
}

}  // namespace qor::ledrin::budget_exchange
