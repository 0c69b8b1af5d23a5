/*
 * Loads an establishment's settings, checks an edited copy and saves it, refusing if the stored
 * row has changed since it was read. Charger keeps what it read in `lu_`; Controler uses that copy
 * to let an unchanged collectivity through, and Enregistrer compares it with the row it locks.
 * Enregistrer does not call Controler, so the caller has to check first. The ministry and
 * collectivity are found or created inside the saving transaction, and unused ones are cleared
 * afterwards in transactions of their own.
 */
#include "pilvo/references/establishment_parameters.h"

#include "framework/bank_identifiers.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::pilvo::references {

namespace {

using db::Value;

// Account numbers are often typed in groups. Removing the blanks lets the checks and the stored
// columns work on the bare characters.
QString sansBlancs(QString s) {
    s.remove(QLatin1Char(' '));
    return s;
}

// Optional texts left empty are stored as NULL rather than as an empty string.
Value texteOuNul(const QString& s) { return s.isEmpty() ? Value() : Value(s); }

QStringList colonne(db::Connection& c, const QString& sql) {
    QStringList out;
    auto q = db::OpenStatement(c, sql);
    for (q->First(); !q->Eof(); q->Next()) out << q->Fields(0).AsString();
    return out;
}

// Returns the first two selected columns of each row, in the query's order, so what `first` and
// `second` mean depends on each caller's SELECT.
std::vector<std::pair<QString, QString>> paires(db::Connection& c, const QString& sql, const db::NamedValues& v = {}) {
    std::vector<std::pair<QString, QString>> out;
    auto q = db::OpenStatement(c, sql, v);
    for (q->First(); !q->Eof(); q->Next()) out.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    return out;
}

}  // namespace

// Has a type of its own so that a caller can tell a concurrent change from other update failures,
// while a handler for the base type still catches it.
EEtablissementModifie::EEtablissementModifie(const QString& code)
    : EDBMAJImpossible(QStringLiteral("Erreur de mise à jour de l'établissement %1 ").arg(code) +
                       QStringLiteral(": il a été modifié par un autre utilisateur.")) {}

TdmEtablissement::TdmEtablissement(TdmMain& dm, const SessionContext& session, bool sepaActif)
    : main_(dm), session_(session), sepaActif_(sepaActif) {}

// Shared by the plain read and by the check before saving. With `verrou` the SELECT takes row
// locks that last until the transaction ends, so it makes sense only inside one.
TParametresEtablissement TdmEtablissement::lire(bool verrou) {
    TParametresEtablissement p;
    // The outer joins keep an establishment that has no collectivity or ministry; its labels are
    // then simply missing.
    auto q = db::OpenStatement(
        main_.MyConnection(),
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.ADRESSE1, E.ADRESSE2, E.CODE_POSTAL, E.VILLE, E.TELEPHONE, "
                       "E.TELECOPIE, E.EMAIL, E.CHEF_ETABLISSEMENT, E.COMPTABLE, E.LIBELLE_COMPTABLE, E.GESTIONNAIRE, "
                       "E.ACADEMIE_ID, C.COLLECTIVITE, C.LIBELLE, M.LIBELLE, M.LIBELLE_ABREGE, E.DOMICILIATION, E.RIB, "
                       "E.IBAN, E.BIC, E.SIRET, E.EPCP, E.TYPE_STRUCTURE FROM ETABLISSEMENTS E "
                       "LEFT JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID "
                       "LEFT JOIN MINISTERE M ON M.MINISTERE_ID = E.MINISTERE_ID WHERE E.ETABLISSEMENT_ID = :e") +
            (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("e"), Value(session_.etablissementId)}});
    // An unknown establishment gives the default values, not an error.
    if (q->IsEmpty()) return p;
    // Fields are read by position, so the numbers below follow the SELECT list exactly. A column
    // added in the middle shifts all those after it.
    const auto s = [&](int i) { return q->Fields(i).AsString(); };
    p.etablissementId = s(0);
    p.patronyme = s(1);
    p.adresse1 = s(2);
    p.adresse2 = s(3);
    p.codePostal = s(4);
    p.ville = s(5);
    p.telephone = s(6);
    p.telecopie = s(7);
    p.email = s(8);
    p.chef = s(9);
    p.comptable = s(10);
    p.libelleComptable = s(11);
    p.gestionnaire = s(12);
    p.academieId = s(13);
    p.genreCollectivite = s(14);
    p.collectivite = s(15);
    p.ministere = s(16);
    p.ministereAbrege = s(17);
    p.domiciliation = s(18);
    p.rib = s(19);
    p.iban = s(20);
    p.bic = s(21);
    p.siret = s(22);
    // An empty follow-up flag counts as followed.
    p.epcp = s(23).isEmpty() || s(23) == QLatin1String("O");
    p.typeStructure = static_cast<int>(q->Fields(24).AsInteger());
    return p;
}

// Has to run before Enregistrer, which refuses to save while `charge_` is false. Calling it again
// replaces the reference copy with the row as it now stands.
TParametresEtablissement TdmEtablissement::Charger() {
    lu_ = lire(false);
    charge_ = true;
    return lu_;
}

bool TdmEtablissement::BudgetInitialExiste() {
    return db::Exists(main_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM OPERATIONS O JOIN OPERATIONS_BI B ON B.OPERATION_ID = O.OPERATION_ID "
                                     "WHERE O.ETABLISSEMENT_ID = :e LIMIT 1"),
                      {{QStringLiteral("e"), Value(session_.etablissementId)}});
}

// Stricter than BudgetInitialExiste: the same join, but at least one initial budget operation must
// be marked 'E'. Whenever this is true, the other is true as well.
bool TdmEtablissement::BudgetExecutoire() {
    return db::Exists(main_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM OPERATIONS O JOIN OPERATIONS_BI B ON B.OPERATION_ID = O.OPERATION_ID "
                                     "WHERE O.ETABLISSEMENT_ID = :e AND B.PROVISOIRE_EXECUTOIRE = 'E' LIMIT 1"),
                      {{QStringLiteral("e"), Value(session_.etablissementId)}});
}

QStringList TdmEtablissement::Departements() {
    return colonne(main_.MyConnection(), QStringLiteral("Select LIBELLE from Departements order by libelle"));
}

QStringList TdmEtablissement::Regions() {
    return colonne(main_.MyConnection(), QStringLiteral("Select LIBELLE from Regions order by libelle"));
}

// DISTINCT, because one label can be stored under several kinds of collectivity.
QStringList TdmEtablissement::Collectivites() {
    return colonne(main_.MyConnection(), QStringLiteral("Select DISTINCT LIBELLE from COLLECTIVITES order by LIBELLE"));
}

// Label first, then abbreviation, whereas Academies puts the identifier first.
std::vector<std::pair<QString, QString>> TdmEtablissement::Ministeres() {
    return paires(main_.MyConnection(), QStringLiteral("SELECT LIBELLE, LIBELLE_ABREGE FROM MINISTERE ORDER BY LIBELLE"));
}

std::vector<std::pair<QString, QString>> TdmEtablissement::Academies() {
    return paires(main_.MyConnection(), QStringLiteral("SELECT ACADEMIE_ID, LIBELLE FROM ACADEMIES ORDER BY LIBELLE"));
}

// Looks down from the main budget to its annexes; BudgetPrincipal reads the same table the other
// way.
std::vector<std::pair<QString, QString>> TdmEtablissement::BudgetsAnnexes() {
    return paires(main_.MyConnection(),
                  QStringLiteral("SELECT BUDGET_ANNEXE, ACTIVITE_LIBELLE FROM BUDGETS_ANNEXES WHERE BUDGET_PRINCIPAL = :b"),
                  {{QStringLiteral("b"), Value(session_.etablissementId)}});
}

std::pair<QString, QString> TdmEtablissement::BudgetPrincipal() {
    const auto p = paires(main_.MyConnection(),
                          QStringLiteral("SELECT BUDGET_PRINCIPAL, PATRONYME_PRINCIPAL FROM BUDGETS_ANNEXES "
                                         "WHERE BUDGET_ANNEXE = :a"),
                          {{QStringLiteral("a"), Value(session_.etablissementId)}});
    // Two empty strings mean that this establishment is not an annexe of another budget.
    return p.empty() ? std::pair<QString, QString>() : p.front();
}

// Applies the Luhn checksum: from the right, every second digit is doubled and the total must be a
// multiple of 10. For "59", 9 is added as it is, 5 doubles to 10 and counts 1 + 0 = 1, which makes
// 10 and passes. Blanks must be removed beforehand, as any character that is not a digit refuses
// the number.
bool TdmEtablissement::ControleSiret(const QString& chiffres) {
    int total = 0;
    bool double_ = false;
    for (qsizetype i = chiffres.size() - 1; i >= 0; --i) {
        const QChar c = chiffres.at(i);
        if (!c.isDigit()) return false;
        int v = c.digitValue();
        if (double_) {
            v *= 2;
            // A doubled digit above 9 counts as the sum of its two digits, so 8 gives 16 and then
            // 7.
            if (v > 9) v = v / 10 + v % 10;
        }
        total += v;
        double_ = !double_;
    }
    // The test against zero refuses empty text and a row of zeros, whose total would otherwise
    // pass as a multiple of 10.
    return total != 0 && total % 10 == 0;
}

// Stops at the first problem, so the list holds one refusal at most, with the tab, the field to
// return to and the message. An empty list means the values may be saved.
std::vector<RefusEtablissement> TdmEtablissement::Controler(const TParametresEtablissement& p) {
    using R = RefusEtablissement;
    const QString genre = p.genreCollectivite.trimmed();
    if (p.collectivite.trimmed().isEmpty())
        return {{R::Rattachement, QStringLiteral("cbCollectivite"),
                 QStringLiteral("Vous n'avez pas renseigné la collectivité de rattachement")}};
    if (genre.isEmpty())
        return {{R::Rattachement, QStringLiteral("edAutre"),
                 QStringLiteral("Vous n'avez pas renseigné le type de collectivité de rattachement")}};
    // The table name is put into the text because SQL cannot bind an identifier; it comes only
    // from the two constants below. The label typed by the user is bound.
    const auto existe = [&](const QString& table) {
        return db::Exists(main_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM %1 WHERE UPPER(LIBELLE) = UPPER(:l)").arg(table),
                          {{QStringLiteral("l"), Value(p.collectivite.trimmed())}});
    };
    // The collectivity the establishment already has passes as it is, even when its label is not the
    // list's own (the window shows it locked once the budget is executory).
    const bool inchangee = charge_ && genre.compare(lu_.genreCollectivite.trimmed(), Qt::CaseInsensitive) == 0 &&
                           p.collectivite.trimmed().compare(lu_.collectivite.trimmed(), Qt::CaseInsensitive) == 0;
    // Only the kinds DEPARTEMENT and REGION have a reference list to be checked against. Other
    // kinds accept any label that is not empty.
    if (!inchangee && genre == QLatin1String("DEPARTEMENT") && !existe(QStringLiteral("DEPARTEMENTS")))
        return {{R::Rattachement, QStringLiteral("cbCollectivite"),
                 QStringLiteral("Le département doit exister dans la liste des départements")}};
    if (!inchangee && genre == QLatin1String("REGION") && !existe(QStringLiteral("REGIONS")))
        return {{R::Rattachement, QStringLiteral("cbCollectivite"), QStringLiteral("La région doit exister dans la liste des régions")}};
    // The bank identifiers are checked only when SEPA is on and an IBAN was given. A BIC without
    // an IBAN is therefore not examined.
    if (sepaActif_ && !sansBlancs(p.iban).isEmpty()) {
        if (!ControleIBAN(sansBlancs(p.iban), true))
            return {{R::Autres, QStringLiteral("edIBAN"), QStringLiteral("I.B.A.N. Incorrect.")}};
        if (!ControleBIC(p.bic.trimmed())) return {{R::Autres, QStringLiteral("edBIC"), QString()}};
    }
    // Checked whether SEPA is on or not, but the refusal points to the IBAN field when it is on.
    if (!sansBlancs(p.rib).isEmpty() && !ControleCleRIB(p.rib))
        return {{R::Autres, sepaActif_ ? QStringLiteral("edIBAN") : QStringLiteral("edRIB"),
                 QStringLiteral("Numéro de compte incorrect")}};
    // Unlike the bank details, this number is mandatory, so an empty one has its own message
    // before the checksum is tried.
    const QString siret = sansBlancs(p.siret);
    if (siret.isEmpty()) return {{R::Autres, QStringLiteral("edSiret"), QStringLiteral("Le Numéro SIRET est obligatoire.")}};
    if (!ControleSiret(siret)) return {{R::Autres, QStringLiteral("edSiret"), QStringLiteral("Numéro SIRET incorrect")}};
    return {};
}

// Returns the identifier of the ministry with this label, creating it if needed. It runs inside
// Enregistrer's transaction, so a later failure also undoes a ministry created or changed here.
int TdmEtablissement::majMinistere(const TParametresEtablissement& p) {
    const QString libelle = p.ministere.trimmed();
    // Tells the UPDATE in Enregistrer to keep the ministry already stored, so clearing the field
    // does not detach the establishment.
    if (libelle.isEmpty()) return -1;
    // The binary collation makes the match exact: a label differing only in case or accents counts
    // as another ministry and gets its own row.
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT MINISTERE_ID, LIBELLE_ABREGE FROM MINISTERE WHERE LIBELLE = :l "
                                              "COLLATE utf8mb4_bin LIMIT 1"),
                               {{QStringLiteral("l"), Value(libelle)}});
    if (!q->IsEmpty()) {
        const std::int64_t id = q->Fields(0).AsInteger();
        // The row is shared, so a new abbreviation applies to each establishment attached to that
        // ministry.
        if (q->Fields(1).AsString() != p.ministereAbrege)
            db::Run(main_.MyConnection(), QStringLiteral("UPDATE MINISTERE SET LIBELLE_ABREGE = :a WHERE MINISTERE_ID = :id"),
                    {{QStringLiteral("a"), Value(p.ministereAbrege)}, {QStringLiteral("id"), Value(id)}});
        return static_cast<int>(id);
    }
    try {
        const std::int64_t id = main_.GetNewId();
        db::Run(main_.MyConnection(),
                QStringLiteral("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (:id, :l, :a)"),
                {{QStringLiteral("id"), Value(id)}, {QStringLiteral("l"), Value(libelle)},
                 {QStringLiteral("a"), Value(p.ministereAbrege)}});
        return static_cast<int>(id);
    } catch (const std::exception& e) {
        main_.ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : Erreur en création de ministère"),
                                              QString::fromUtf8(e.what()) + QStringLiteral(" TfrmEtablissement.MajMinistere"));
        // Raised again after logging, so that Enregistrer stops and its guard rolls everything
        // back.
        throw;
    }
}

// Finds the collectivity by kind and label together, ignoring case, and creates it only when there
// is none. The same label under another kind is a different collectivity.
int TdmEtablissement::majCollectivite(const TParametresEtablissement& p) {
    const QString genre = p.genreCollectivite.trimmed(), libelle = p.collectivite.trimmed();
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT COLLECTIVITE_ID FROM COLLECTIVITES WHERE UPPER(COLLECTIVITE) = UPPER(:g) "
                                              "AND UPPER(LIBELLE) = UPPER(:l) LIMIT 1"),
                               {{QStringLiteral("g"), Value(genre)}, {QStringLiteral("l"), Value(libelle)}});
    if (!q->IsEmpty()) return static_cast<int>(q->Fields(0).AsInteger());
    try {
        const std::int64_t id = main_.GetNewId();
        // Both stay NULL unless the kind is DEPARTEMENT or REGION, and at most one of them is
        // filled.
        Value departement, region;
        if (genre == QLatin1String("DEPARTEMENT")) {
            const QString d = db::ScalarString(main_.MyConnection(),
                                               QStringLiteral("SELECT DEPARTEMENT_ID FROM DEPARTEMENTS WHERE UPPER(LIBELLE) = UPPER(:l)"),
                                               {{QStringLiteral("l"), Value(libelle)}});
            // The fallback serves a label that is not in the list, which Controler lets through
            // when the collectivity is unchanged. The region branch below does the same with its
            // own default.
            departement = Value(d.isEmpty() ? QStringLiteral("099") : d);
        } else if (genre == QLatin1String("REGION")) {
            const std::int64_t r = db::ScalarInteger(main_.MyConnection(),
                                                     QStringLiteral("SELECT REGION_ID FROM REGIONS WHERE UPPER(LIBELLE) = UPPER(:l)"),
                                                     {{QStringLiteral("l"), Value(libelle)}}, 99);
            region = Value(r);
        }
        db::Run(main_.MyConnection(),
                QStringLiteral("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, DEPARTEMENT_ID, REGION_ID, COLLECTIVITE, LIBELLE) "
                               "VALUES (:id, :d, :r, :g, :l)"),
                {{QStringLiteral("id"), Value(id)}, {QStringLiteral("d"), departement}, {QStringLiteral("r"), region},
                 {QStringLiteral("g"), Value(genre)}, {QStringLiteral("l"), Value(libelle)}});
        return static_cast<int>(id);
    } catch (const std::exception& e) {
        main_.ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : Erreur en création de collectivité"),
                                              QString::fromUtf8(e.what()) + QStringLiteral(" TfrmEtablissement.MajCollectivite"));
        throw;
    }
}

// Locks and compares the row, settles the two linked identifiers, updates, and commits. Any
// exception before the commit leaves the database as it was, and `lu_` still holds the earlier
// reading.
void TdmEtablissement::Enregistrer(const TParametresEtablissement& p) {
    const QString code = session_.etablissementId;
    {
        // The inner block ends the guard's life before the log entry, the new reading and the
        // cleaning, none of which belong to this transaction.
        TransactionGuard transaction(main_, true);
        // The row as it is now, held until the commit: it must still be what the window showed. A save
        // with nothing loaded has nothing to compare and is refused the same way, never let through.
        if (!charge_ || lire(true) != lu_) throw EEtablissementModifie(code);
        // Both identifiers are needed by the UPDATE below, and both rows must exist before the
        // establishment refers to them.
        const int ministere = majMinistere(p);
        const int collectivite = majCollectivite(p);
        // Some values are normalised on the way: name and town in capitals, blanks removed from
        // RIB, IBAN and SIRET. With SEPA off, the IF expressions keep the stored IBAN and BIC
        // whatever `p` contains. The name is the one text not turned into NULL when empty.
        db::Run(main_.MyConnection(),
                QStringLiteral(
                    "UPDATE ETABLISSEMENTS SET PATRONYME = :patronyme, ADRESSE1 = :a1, ADRESSE2 = :a2, CODE_POSTAL = :cp, "
                    "VILLE = :ville, TELEPHONE = :tel, TELECOPIE = :fax, EMAIL = :email, CHEF_ETABLISSEMENT = :chef, "
                    "COMPTABLE = :comptable, LIBELLE_COMPTABLE = :libComptable, GESTIONNAIRE = :gestionnaire, "
                    "ACADEMIE_ID = :academie, MINISTERE_ID = IF(:ministere = -1, MINISTERE_ID, :ministere), "
                    "COLLECTIVITE_ID = :collectivite, DOMICILIATION = :domiciliation, RIB = :rib, "
                    "IBAN = IF(:sepa = 1, :iban, IBAN), BIC = IF(:sepa = 1, :bic, BIC), SIRET = :siret, "
                    "PAIEMENT_EX_ANT = 'E', EPCP = :epcp WHERE ETABLISSEMENT_ID = :e"),
                {{QStringLiteral("patronyme"), Value(p.patronyme.trimmed().toUpper())},
                 {QStringLiteral("a1"), texteOuNul(p.adresse1)},
                 {QStringLiteral("a2"), texteOuNul(p.adresse2)},
                 {QStringLiteral("cp"), texteOuNul(p.codePostal)},
                 {QStringLiteral("ville"), texteOuNul(p.ville.toUpper())},
                 {QStringLiteral("tel"), texteOuNul(p.telephone)},
                 {QStringLiteral("fax"), texteOuNul(p.telecopie)},
                 {QStringLiteral("email"), texteOuNul(p.email)},
                 {QStringLiteral("chef"), texteOuNul(p.chef)},
                 {QStringLiteral("comptable"), texteOuNul(p.comptable)},
                 {QStringLiteral("libComptable"), texteOuNul(p.libelleComptable)},
                 {QStringLiteral("gestionnaire"), texteOuNul(p.gestionnaire)},
                 {QStringLiteral("academie"), texteOuNul(p.academieId)},
                 {QStringLiteral("ministere"), Value(ministere)},
                 {QStringLiteral("collectivite"), Value(collectivite)},
                 {QStringLiteral("domiciliation"), texteOuNul(p.domiciliation)},
                 {QStringLiteral("rib"), texteOuNul(sansBlancs(p.rib))},
                 {QStringLiteral("sepa"), Value(sepaActif_ ? 1 : 0)},
                 {QStringLiteral("iban"), texteOuNul(sansBlancs(p.iban))},
                 {QStringLiteral("bic"), texteOuNul(p.bic.trimmed())},
                 {QStringLiteral("siret"), texteOuNul(sansBlancs(p.siret))},
                 {QStringLiteral("epcp"), Value(p.epcp ? QStringLiteral("O") : QStringLiteral("N"))},
                 {QStringLiteral("e"), Value(code)}});
        transaction.Commit();
    }
    // Written only after the commit, so the log never announces a save that was rolled back.
    main_.ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : Modification des paramètres de l'établissement %1 réussie").arg(code),
                                       QString());
    // Read back rather than copied from `p`, because the stored values were normalised. Otherwise
    // a second save from the same window could look like another user's change.
    lu_ = lire(false);
    menage();
}

// Removes ministries and collectivities that no establishment uses any more, such as those just
// replaced; ministry 1 is kept in any case. The ifnull in the subqueries matters: a single NULL in
// the list would stop NOT IN from ever being true, and nothing would be deleted.
void TdmEtablissement::menage() {
    const struct {
        const char* sql;
        const char* log;
    } menages[] = {
        {"Delete from MINISTERE where ministere_id <> 1   and ifnull(MINISTERE_ID,-1) NOT IN (select "
         "ifnull(MINISTERE_ID,-2) from ETABLISSEMENTS)",
         "PILVO : Erreur lors du ménage des ministères "},
        {"Delete from COLLECTIVITES WHERE ifnull(COLLECTIVITE_ID,-1) NOT IN (select ifnull(COLLECTIVITE_ID,-2) from "
         "ETABLISSEMENTS)",
         "PILVO : Erreur lors du ménage des collectivités "},
    };
    // Each deletion has its own transaction, so a failure in the first does not prevent the
    // second.
    for (const auto& m : menages) {
        try {
            TransactionGuard transaction(main_, true);
            db::Run(main_.MyConnection(), QString::fromUtf8(m.sql));
            transaction.Commit();
        } catch (const std::exception& e) {
            // Logged and not raised: the settings are already committed, and a failed cleaning
            // must not make the save look refused. Rows left behind are tried again at the next
            // save.
            main_.ServerLogClient().AddMsgWarning(QString::fromUtf8(m.log),
                                                  QString::fromUtf8(e.what()) + QStringLiteral(" TfrmEtablissement.btOKClick"));
        }
    }
}

}  // namespace qor::pilvo::references
