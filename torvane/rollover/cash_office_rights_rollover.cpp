// The cash-office authorisations carried into the new year: those whose closing was not validated,
// with their holders, their advances and receipts parts, natures, means of payment and documents.
// Every account moves onto its new counterpart and must be allowed for its use there; an
// authorisation left without the natures its type needs is deleted with everything hanging on it.
#include <QHash>
#include <QSet>

#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// Carries the cash-office authorisations in one pass led by MAJRegies: holders, authorisations,
// their parts with their natures, means of payment, then the deletion of what is left incomplete,
// and last the documents. Accounts change identifier between the bases, so CompteExiste translates
// each one before it is written, and the permission tests take the translated identifier. The
// steps read what earlier ones wrote in the new base, so their order matters. NumeroVavuvMax,
// gathered while the authorisations are copied, is used afterwards by InitNumeroVavuv.
db::Value Id(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The previous year's authorisations the change carries.
const QString kHabilitationsPortees = QStringLiteral(
    "SELECT H.HABILITATION_VAVUV_ID FROM HABILITATIONS_REGIES H JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
    "H.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' WHERE H.VALIDATION_CLOTURE IS NOT NULL AND H.VALIDATION_CLOTURE <> 'O'");

// Works on either base, according to the connection given. The table name goes into the text
// because SQL cannot bind it as a parameter; the table must have a HABILITATION_VAVUV_ID column.
std::int64_t Compter(db::Connection& c, const QString& table, std::int64_t h) {
    return db::ScalarInteger(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE HABILITATION_VAVUV_ID = :h").arg(table),
                             {{QStringLiteral("h"), Id(h)}});
}

// Deleting from a table that holds nothing for this authorisation has no effect, so callers need
// not check first.
void Supprimer(db::Connection& c, const QString& table, std::int64_t h) {
    db::Run(c, QStringLiteral("DELETE FROM %1 WHERE HABILITATION_VAVUV_ID = :h").arg(table), {{QStringLiteral("h"), Id(h)}});
}

}  // namespace

// The parameter is both input and result: a previous-year identifier goes in, the new one comes
// out, or 0 when there is none. A caller that still needs the old identifier must keep its own
// copy. Zero and negative values are refused without a search.
bool TdmAssistBasculementLedrin::CompteExiste(std::int64_t& compte) {
    const std::int64_t nouveau = compte > 0 ? CompteNouvBaseId(compte) : -1;
    compte = nouveau > 0 ? nouveau : 0;
    return compte > 0;
}

// Expects an identifier of the new base, so CompteExiste must have run on it first. The permission
// is not tied to the account itself but to its reference account, through AUTORISE_COMPTE.
bool TdmAssistBasculementLedrin::IsCompteAutoriseVavuv(std::int64_t compteNouveau, const QString& autorisation) {
    return db::Exists(ConnexionPour(QStringLiteral("qrAutoriseCompte")),
                      QStringLiteral("SELECT 1 FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = "
                                     "C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = :c AND A.AUTORISATION_ID = :a"),
                      {{QStringLiteral("c"), Id(compteNouveau)}, {QStringLiteral("a"), autorisation}});
}

namespace {

// Shared by the two methods below; the connection must be that of the base the account identifier
// belongs to, since the same number may name another account in the other base.
bool CompteFonction(db::Connection& c, std::int64_t compte, const QString& fonction) {
    return db::Exists(c,
                      QStringLiteral("SELECT 1 FROM COMPTES_CG C JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = "
                                     "C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = :c AND F.FONCTION_ID = :f"),
                      {{QStringLiteral("c"), Id(compte)}, {QStringLiteral("f"), fonction}});
}

}  // namespace

// Takes the previous year's identifier, hence the one saved before CompteExiste replaces it.
bool TdmAssistBasculementLedrin::IsAncBaseCompteFonction(std::int64_t compteAncien, const QString& fonction) {
    return CompteFonction(ConnexionPour(QStringLiteral("qrFonctionCompteOLD")), compteAncien, fonction);
}

// The 0 that CompteExiste leaves for an account without counterpart gives false without a query,
// so such an account counts as having lost the function.
bool TdmAssistBasculementLedrin::IsNouvBaseCompteFonction(std::int64_t compteNouveau, const QString& fonction) {
    return compteNouveau > 0 && CompteFonction(ConnexionPour(QStringLiteral("qrFonctionCompte")), compteNouveau, fonction);
}

// The order of the steps is part of the result. Parts and natures need the authorisations in
// place, the deletion judges an authorisation by the natures that came through, and the documents
// are copied only for authorisations that survived the deletion.
void TdmAssistBasculementLedrin::MAJRegies() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrRegiesOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertRegies"));

    // The holders, deputies and previous holders the authorisations not closed name.
    {
        Copie c;
        c.table = QStringLiteral("REGISSEURS");
        c.colonnes = {QStringLiteral("REGISSEUR_ID"), QStringLiteral("NOM"), QStringLiteral("GRADE")};
        // This condition does not look at COMPTA_GENE, so it may bring holders whose authorisation
        // is not carried. SupprimerHabilRegies removes at the end those that no authorisation
        // names.
        c.source = QStringLiteral(
            "SELECT R.REGISSEUR_ID, R.NOM, R.GRADE FROM REGISSEURS R WHERE EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H "
            "WHERE H.VALIDATION_CLOTURE IS NOT NULL AND H.VALIDATION_CLOTURE <> 'O' AND R.REGISSEUR_ID IN "
            "(H.REGISSEUR_ID, H.REGISSEUR_SUPPLEANT_ID, H.REGISSEUR_PRECEDENT_ID)) ORDER BY R.REGISSEUR_ID");
        c.identifiant = QStringLiteral("REGISSEUR_ID");
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }
    // The authorisations, open again in the new year.
    {
        Copie c;
        c.table = QStringLiteral("HABILITATIONS_REGIES");
        // The values are matched to the columns by position: the two 'N' constants that end the
        // query's list fill TRANSFERE and VALIDATION_CLOTURE, which is how a carried authorisation
        // starts the year open.
        c.colonnes = QStringLiteral("HABILITATION_VAVUV_ID ETABLISSEMENT_ID REGISSEUR_ID NUMERO DUREE OBJET DATE_HABILITATION "
                                    "INDEMNITE CAUTION TYPE_HABILITATION_ID COMPTE_DEPOT_ID REGISSEUR_SUPPLEANT_ID "
                                    "REGISSEUR_PRECEDENT_ID DATE_ACCORD_TPG DATE_MUTATION DATE_DEB_HABILITATION "
                                    "DATE_FIN_HABILITATION TRANSFERE VALIDATION_CLOTURE")
                         .split(QLatin1Char(' '));
        // The shared subquery keeps authorisations whose VALIDATION_CLOTURE is filled and not 'O';
        // one where it is null is not carried. The parts, means of payment and documents use the
        // same subquery, so they stay in step with this copy.
        c.source = QStringLiteral("SELECT H.HABILITATION_VAVUV_ID, H.ETABLISSEMENT_ID, H.REGISSEUR_ID, H.NUMERO, H.DUREE, "
                                  "H.OBJET, H.DATE_HABILITATION, H.INDEMNITE, H.CAUTION, H.TYPE_HABILITATION_ID, "
                                  "H.COMPTE_DEPOT_ID, H.REGISSEUR_SUPPLEANT_ID, H.REGISSEUR_PRECEDENT_ID, H.DATE_ACCORD_TPG, "
                                  "H.DATE_MUTATION, H.DATE_DEB_HABILITATION, H.DATE_FIN_HABILITATION, 'N', 'N' FROM "
                                  "HABILITATIONS_REGIES H WHERE H.HABILITATION_VAVUV_ID IN (%1) ORDER BY "
                                  "H.HABILITATION_VAVUV_ID")
                       .arg(kHabilitationsPortees);
        // Every identifier carried stays below the new base's generator, whatever becomes of it.
        c.identifiant = QStringLiteral("HABILITATION_VAVUV_ID");
        // A deposit account the new base does not hold is not named.
        c.avant = [&](Ligne& l) {
            // A null deposit account is left alone without a query; one that is not found becomes
            // null, and the authorisation itself is still carried.
            if (!l[QStringLiteral("COMPTE_DEPOT_ID")].isNull() &&
                !db::Exists(nouvelle, QStringLiteral("SELECT 1 FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :d"),
                            {{QStringLiteral("d"), Id(l.Entier(QStringLiteral("COMPTE_DEPOT_ID")))}}))
                l[QStringLiteral("COMPTE_DEPOT_ID")] = db::Value();
            return true;
        };
        // The maximum also counts authorisations that SupprimerHabilRegies deletes later, so their
        // numbers remain covered by the numbering.
        c.apres = [&](const Ligne& l, bool) { NumeroVavuvMax = std::max(NumeroVavuvMax, l.Entier(QStringLiteral("NUMERO"))); };
        Copier(ancienne, nouvelle, c, MaxIdCopie);
    }

    // The advances and receipts parts whose two accounts have counterparts, each with its natures.
    for (const bool avances : {true, false}) {
        const QString table = avances ? QStringLiteral("HABILITATIONS_REGIES_AVANCES") : QStringLiteral("HABILITATIONS_REGIES_RECETTES");
        const QStringList autres = avances ? QStringList{QStringLiteral("DEPENSES_MENSUELLES"), QStringLiteral("AVANCE"),
                                                         QStringLiteral("PERIODICITE_JUSTIFS")}
                                           : QStringList{QStringLiteral("ENCAISSE_MAX"), QStringLiteral("FONDS_CAISSE_MAX"),
                                                         QStringLiteral("RECETTES_MENSUELLES"),
                                                         QStringLiteral("PERIODICITE_JUSTIF")};
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                                                            "COMPTE_SUIVI_ID, %1 FROM %2 WHERE HABILITATION_VAVUV_ID IN (%3) "
                                                            "ORDER BY HABILITATION_VAVUV_ID")
                                                 .arg(autres.join(QStringLiteral(", ")), table, kHabilitationsPortees));
        // Only authorisations whose part was written enter this list, so natures are never copied
        // for a part that stayed behind.
        std::vector<std::int64_t> portees;
        for (q->First(); !q->Eof(); q->Next()) {
            // A null account becomes 0, which CompteExiste refuses, so a part lacking either
            // account is not carried.
            std::int64_t habilitation = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
            std::int64_t suivi = q->Fields(2).IsNull() ? 0 : q->Fields(2).AsLargeInt();
            // Each successful call replaces the variable by the new identifier, and these are the
            // values inserted below.
            const bool h = CompteExiste(habilitation);
            if (!CompteExiste(suivi) || !h) continue;
            const std::int64_t id = q->Fields(0).AsLargeInt();
            db::NamedValues v = {{QStringLiteral("h"), Id(id)}, {QStringLiteral("ch"), Id(habilitation)},
                                 {QStringLiteral("cs"), Id(suivi)}};
            QStringList marques;
            // The first three fields are the authorisation and its two accounts, so the others
            // start at index 3. For advances, i = 1 gives the marker :v1, bound to field 4,
            // AVANCE; columns, markers and values must keep the same order.
            for (int i = 0; i < autres.size(); ++i) {
                marques << QStringLiteral(":v%1").arg(i);
                v.push_back({QStringLiteral("v%1").arg(i), ValeurChamp(q->Fields(3 + i))});
            }
            db::Run(nouvelle,
                    QStringLiteral("INSERT INTO %1 (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, %2) "
                                   "VALUES (:h, :ch, :cs, %3)")
                        .arg(table, autres.join(QStringLiteral(", ")), marques.join(QStringLiteral(", "))),
                    v);
            portees.push_back(id);
        }
        // The natures are copied once all the parts of this kind are written, one authorisation at
        // a time.
        for (const std::int64_t h : portees) avances ? MAJNaturesDepenses(h) : MAJNaturesRecettes(h);
    }
    // The means of payment come before the deletion, which takes away those of an incomplete
    // authorisation. The documents come after it, because they look up each authorisation in the
    // new base.
    MAJMoyensReglements();
    SupprimerHabilRegies();
    MAJEditionDocVavuv();
}

// Only natures still usable are read, and each comes back with TRANSFERE at 'N', the constant
// placed fourth in the query to match the fourth column.
void TdmAssistBasculementLedrin::MAJNaturesDepenses(std::int64_t habilitation) {
    Copie c;
    c.table = QStringLiteral("NATURES_DEPENSES");
    c.colonnes = QStringLiteral("NATURE_DEPENSE_ID HABILITATION_VAVUV_ID COMPTE_CG_ID TRANSFERE CODE UTILISABLE LIBELLE "
                                "MONTANT_MAX")
                     .split(QLatin1Char(' '));
    c.source = QStringLiteral("SELECT NATURE_DEPENSE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, 'N', CODE, UTILISABLE, LIBELLE, "
                              "MONTANT_MAX FROM NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = :h AND UTILISABLE = 'O' "
                              "ORDER BY NATURE_DEPENSE_ID");
    c.valeurs = {{QStringLiteral("h"), Id(habilitation)}};
    c.identifiant = QStringLiteral("NATURE_DEPENSE_ID");
    // The order of the two tests matters: CompteExiste first puts the new identifier in compte,
    // and the permission RGDEP is then checked on that one. A nature failing either test stays
    // behind, which may leave its authorisation without any expense nature and so lead to its
    // deletion.
    c.avant = [this](Ligne& l) {
        std::int64_t compte = l.Entier(QStringLiteral("COMPTE_CG_ID"));
        if (!CompteExiste(compte) || !IsCompteAutoriseVavuv(compte, QStringLiteral("RGDEP"))) return false;
        // Without this line the row would be written with the previous year's account identifier.
        l[QStringLiteral("COMPTE_CG_ID")] = Id(compte);
        return true;
    };
    Copier(ConnexionPour(QStringLiteral("qrNaturesDepensesOLD")), ConnexionPour(QStringLiteral("qrInsertNatureDepense")), c,
           MaxIdCopie);
}

// Works like the expense natures, with three differences: natures marked in ListeNaturesRecettes
// are dropped, the INDETER nature is not carried, and an account without direct counterpart gets a
// second chance through its number.
void TdmAssistBasculementLedrin::MAJNaturesRecettes(std::int64_t habilitation) {
    // Identifiers are compared as text with QString::number, so entries are trimmed; only those
    // whose Etat begins with a capital O are dropped.
    QSet<QString> aSupprimer;
    for (const THabilVavuv& n : ListeNaturesRecettes)
        if (n.Etat.startsWith(QLatin1Char('O'))) aSupprimer.insert(n.Id.trimmed());
    Copie c;
    c.table = QStringLiteral("NATURES_RECETTES");
    c.colonnes = QStringLiteral("NATURE_RECETTE_ID HABILITATION_VAVUV_ID COMPTE_CG_ID CODE LIBELLE UTILISABLE TRANSFERE")
                     .split(QLatin1Char(' '));
    c.source = QStringLiteral("SELECT NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, UTILISABLE, "
                              "'N' FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = :h AND UTILISABLE = 'O' "
                              "ORDER BY NATURE_RECETTE_ID");
    // The same bound authorisation serves both the copy and the query on the accounts below.
    c.valeurs = {{QStringLiteral("h"), Id(habilitation)}};
    c.identifiant = QStringLiteral("NATURE_RECETTE_ID");
    // The previous account's establishment and number, for the subdivision root of an account the
    // new year subdivides.
    auto comptes = db::OpenStatement(
        ConnexionPour(QStringLiteral("qrNaturesRecettesOLD")),
        QStringLiteral("SELECT N.NATURE_RECETTE_ID, C.ETABLISSEMENT_ID, C.NUMERO FROM NATURES_RECETTES N JOIN COMPTES_CG C "
                       "ON C.COMPTE_CG_ID = N.COMPTE_CG_ID WHERE N.HABILITATION_VAVUV_ID = :h"),
        c.valeurs);
    // Keyed by nature, not by account, so the hook can find the old establishment and number after
    // CompteExiste has overwritten the identifier.
    QHash<std::int64_t, std::pair<QString, QString>> ancienCompte;
    for (comptes->First(); !comptes->Eof(); comptes->Next())
        ancienCompte.insert(comptes->Fields(0).AsLargeInt(),
                            {Droite(comptes->Fields(1).AsString()), Droite(comptes->Fields(2).AsString())});
    c.avant = [&](Ligne& l) {
        const std::int64_t id = l.Entier(QStringLiteral("NATURE_RECETTE_ID"));
        if (aSupprimer.contains(QString::number(id))) return false;
        // The code is trimmed and put in capitals first, so "indeter" followed by spaces is left
        // behind too.
        if (l.Texte(QStringLiteral("CODE")).trimmed().toUpper() == QLatin1String("INDETER")) return false;
        std::int64_t compte = l.Entier(QStringLiteral("COMPTE_CG_ID"));
        // When the account has no counterpart, its old number followed by 0 is sought in the same
        // establishment: 7068 is tried as 70680. The nature is dropped if its old account is
        // unknown or if that search fails as well.
        if (!CompteExiste(compte)) {
            const auto a = ancienCompte.constFind(id);
            std::int64_t ref = 0;
            if (a == ancienCompte.cend() || !CompteCGNouvBase(a->first, a->second + QLatin1Char('0'), ref, compte)) return false;
        }
        // The permission RRAG is required of the account finally kept, whether it came from the
        // direct counterpart or from the subdivision.
        if (!IsCompteAutoriseVavuv(compte, QStringLiteral("RRAG"))) return false;
        l[QStringLiteral("COMPTE_CG_ID")] = Id(compte);
        return true;
    };
    Copier(ConnexionPour(QStringLiteral("qrNaturesRecettesOLD")), ConnexionPour(QStringLiteral("qrInsertNatureRecette")), c,
           MaxIdCopie);
}

// Each usable means of payment of a carried authorisation has two separate outcomes: whether it is
// inserted, and whether its authorisation keeps its deposit account. The second is judged even
// when the means itself stays behind.
void TdmAssistBasculementLedrin::MAJMoyensReglements() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertMoyen"));
    auto q = db::OpenStatement(
        ConnexionPour(QStringLiteral("qrMoyensOLD")),
        QStringLiteral("SELECT MOYEN_REGLEMENT_ID, COMPTE_CG_ID, HABILITATION_VAVUV_ID, CODE, LIBELLE, UTILISABLE, "
                       "AVANCE_RECETTE, BORDEREAU, NB_CHEQUES_BORDEREAU FROM MOYENS_REGLEMENT WHERE UTILISABLE = 'O' AND "
                       "HABILITATION_VAVUV_ID IN (%1) ORDER BY MOYEN_REGLEMENT_ID")
            .arg(kHabilitationsPortees));
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->Fields(0).AsLargeInt(), ancien = q->Fields(1).AsLargeInt(),
                           habilitation = q->Fields(2).AsLargeInt();
        // A copy is needed because CompteExiste overwrites its argument, while the function tests
        // below compare the old account with the new one.
        std::int64_t compte = ancien;
        const bool existe = CompteExiste(compte);
        // One of the two permissions is enough. They are asked only for an account that exists,
        // since compte is 0 otherwise.
        if (existe && (IsCompteAutoriseVavuv(compte, QStringLiteral("MRRRC")) ||
                       IsCompteAutoriseVavuv(compte, QStringLiteral("MRRAV")))) {
            // The slip flag and the number of cheques are settled before the insert; the number is
            // capped, so 350 becomes 200 and 40 stays 40.
            QString bordereau = Droite(q->Fields(7).AsString());
            int cheques = std::min(q->Fields(8).AsInteger(), 200);
            // A remittance slip the new account no longer makes.
            if (bordereau == QLatin1String("O") && IsAncBaseCompteFonction(ancien, QStringLiteral("BORD")) &&
                !IsNouvBaseCompteFonction(compte, QStringLiteral("BORD"))) {
                // Reached only if the old account had the BORD function and the new one lacks it.
                // An account that had it in neither year keeps its flag as it was.
                bordereau = QStringLiteral("N");
                cheques = 0;
            }
            db::Run(nouvelle,
                    QStringLiteral("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, COMPTE_CG_ID, HABILITATION_VAVUV_ID, CODE, "
                                   "LIBELLE, UTILISABLE, AVANCE_RECETTE, TRANSFERE, BORDEREAU, NB_CHEQUES_BORDEREAU) VALUES "
                                   "(:id, :c, :h, :code, :l, :u, :ar, 'N', :b, :n)"),
                    {{QStringLiteral("id"), Id(id)},
                     {QStringLiteral("c"), Id(compte)},
                     {QStringLiteral("h"), Id(habilitation)},
                     {QStringLiteral("code"), Droite(q->Fields(3).AsString())},
                     {QStringLiteral("l"), Droite(q->Fields(4).AsString())},
                     {QStringLiteral("u"), Droite(q->Fields(5).AsString())},
                     {QStringLiteral("ar"), Droite(q->Fields(6).AsString())},
                     {QStringLiteral("b"), bordereau},
                     {QStringLiteral("n"), cheques}});
            // The insert does not go through Copier, so the highest identifier is followed here,
            // and only for the means really carried.
            MaxIdCopie = std::max(MaxIdCopie, id);
        }
        // A deposit the means paid into through an account the new year no longer uses so.
        for (const QString& fonction : {QStringLiteral("DEPCC"), QStringLiteral("DEPTR")})
            if (IsAncBaseCompteFonction(ancien, fonction) && !IsNouvBaseCompteFonction(compte, fonction)) {
                // With no counterpart compte is 0, so the new-year test gives false and the
                // deposit is cleared if the old account had the function. The authorisation must
                // already be in the new base for this update to reach it.
                db::Run(nouvelle,
                        QStringLiteral("UPDATE HABILITATIONS_REGIES SET COMPTE_DEPOT_ID = NULL WHERE HABILITATION_VAVUV_ID = :h"),
                        {{QStringLiteral("h"), Id(habilitation)}});
                // One lost function is enough to clear the deposit; checking the other would only
                // repeat the same update.
                break;
            }
    }
}

// Runs two passes over the new base, receipts then advances. An RRA authorisation needs both kinds
// of nature, so it is looked for in each pass, while RR and RA are concerned by one pass only.
void TdmAssistBasculementLedrin::SupprimerHabilRegies() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrSupprimerHabil"));
    const QString natures = QStringLiteral("NATURES_RECETTES"), depenses = QStringLiteral("NATURES_DEPENSES"),
                  moyens = QStringLiteral("MOYENS_REGLEMENT"), recettes = QStringLiteral("HABILITATIONS_REGIES_RECETTES"),
                  avances = QStringLiteral("HABILITATIONS_REGIES_AVANCES");
    // The result is read in full into a vector before any deletion, so the deletes do not disturb
    // a query still being walked.
    const auto liste = [&](const QString& types, const QString& table) {
        std::vector<std::pair<std::int64_t, QString>> r;
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT H.HABILITATION_VAVUV_ID, H.TYPE_HABILITATION_ID FROM "
                                                            "HABILITATIONS_REGIES H WHERE H.TYPE_HABILITATION_ID IN (%1) AND "
                                                            "NOT EXISTS (SELECT 1 FROM %2 N WHERE N.HABILITATION_VAVUV_ID = "
                                                            "H.HABILITATION_VAVUV_ID) ORDER BY 1")
                                                 .arg(types, table));
        for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsLargeInt(), Droite(q->Fields(1).AsString()));
        return r;
    };
    // A receipts authorisation without receipt nature, then an advances one without expense nature;
    // the means of payment go with either (they name the authorisation), then the authorisation.
    const struct {
        // parties is what goes for each authorisation of the pass, partiesRRA what an RRA holds in
        // addition on its other side. The table in manquantes is not repeated, since it has no row
        // for the authorisations found.
        QString types, manquantes;
        QStringList parties, partiesRRA;
    } passes[] = {{QStringLiteral("'RR', 'RRA'"), natures, {moyens, recettes}, {depenses, avances}},
                  {QStringLiteral("'RA', 'RRA'"), depenses, {moyens, avances}, {natures, recettes}}};
    // The list is drawn up afresh at the start of each pass, so an RRA deleted in the first is not
    // met again in the second.
    for (const auto& passe : passes)
        for (const auto& [h, type] : liste(passe.types, passe.manquantes)) {
            // For an RRA with expense natures but no receipt nature, this removes its means of
            // payment and receipts part, then its expense natures and advances part. The
            // authorisation's own row goes last, as the others name it.
            for (const QString& t : passe.parties) Supprimer(nouvelle, t, h);
            if (type == QLatin1String("RRA"))
                for (const QString& t : passe.partiesRRA) Supprimer(nouvelle, t, h);
            Supprimer(nouvelle, QStringLiteral("HABILITATIONS_REGIES"), h);
        }
    // Must follow both passes, so that holders named only by deleted authorisations go too. A
    // person still named as holder, deputy or previous holder by one remaining authorisation is
    // kept.
    db::Run(nouvelle, QStringLiteral("DELETE FROM REGISSEURS WHERE NOT EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H WHERE "
                                     "REGISSEURS.REGISSEUR_ID IN (H.REGISSEUR_ID, H.REGISSEUR_SUPPLEANT_ID, "
                                     "H.REGISSEUR_PRECEDENT_ID))"));
}

// Compares numbers of rows, not the rows themselves: 5 natures in the previous base and 4 in the
// new one give true. The previous year's count includes natures no longer usable, which are not
// copied.
bool TdmAssistBasculementLedrin::NaturesNonReconduites(std::int64_t habilitation, const QString& type) {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrNaturesOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrNatures"));
    const auto perdues = [&](const QString& table) {
        return Compter(ancienne, table, habilitation) != Compter(nouvelle, table, habilitation);
    };
    // RR looks at receipt natures and RA at expense natures; for another type, a difference in
    // either table is enough.
    if (type == QLatin1String("RR")) return perdues(QStringLiteral("NATURES_RECETTES"));
    if (type == QLatin1String("RA")) return perdues(QStringLiteral("NATURES_DEPENSES"));
    return perdues(QStringLiteral("NATURES_RECETTES")) || perdues(QStringLiteral("NATURES_DEPENSES"));
}

// Must come after SupprimerHabilRegies and after the natures, since it relies on the new base both
// to know which authorisations remain and to count what they kept.
void TdmAssistBasculementLedrin::MAJEditionDocVavuv() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertEditionDoc"));
    Copie c;
    c.table = QStringLiteral("EDITION_DOC_VAVUV");
    c.colonnes = {QStringLiteral("EDITION_DOC_VAVUV_ID"), QStringLiteral("HABILITATION_VAVUV_ID"),
                  QStringLiteral("DOCUMENT_VAVUV_ID"), QStringLiteral("ETAT_ID")};
    c.source = QStringLiteral("SELECT D.EDITION_DOC_VAVUV_ID, D.HABILITATION_VAVUV_ID, D.DOCUMENT_VAVUV_ID, D.ETAT_ID FROM "
                              "EDITION_DOC_VAVUV D WHERE D.DOCUMENT_VAVUV_ID <> 60 AND D.HABILITATION_VAVUV_ID IN (%1) "
                              "ORDER BY D.EDITION_DOC_VAVUV_ID")
                   .arg(kHabilitationsPortees);
    c.identifiant = QStringLiteral("EDITION_DOC_VAVUV_ID");
    c.avant = [&](Ligne& l) {
        const std::int64_t h = l.Entier(QStringLiteral("HABILITATION_VAVUV_ID"));
        // The type serves two purposes: empty, it shows that the authorisation is no longer there
        // and the document is dropped; otherwise it says which natures to compare.
        const QString type = db::ScalarString(
            nouvelle, QStringLiteral("SELECT TYPE_HABILITATION_ID FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = :h"),
            {{QStringLiteral("h"), Id(h)}});
        if (type.isEmpty()) return false;
        // The documents the authorisation's natures make must be drawn up again when some stayed behind.
        const std::int64_t document = l.Entier(QStringLiteral("DOCUMENT_VAVUV_ID"));
        // Only documents 10 to 12 not yet at A can change. The comparison of natures stands last
        // because it runs several counts, which the cheaper tests avoid. Document 11 in another
        // state goes back to A if one nature was lost; document 13 keeps its state.
        if (l.Texte(QStringLiteral("ETAT_ID")) != QLatin1String("A") && document >= 10 && document <= 12 &&
            NaturesNonReconduites(h, Droite(type)))
            l[QStringLiteral("ETAT_ID")] = db::Value(QStringLiteral("A"));
        return true;
    };
    Copier(ConnexionPour(QStringLiteral("qrEditionDocOLD")), nouvelle, c, MaxIdCopie);
}

// To be called after MAJRegies, which sets NumeroVavuvMax; at 0 or below nothing is written.
void TdmAssistBasculementLedrin::InitNumeroVavuv() {
    if (NumeroVavuvMax <= 0) return;
    // The row is inserted only if the table holds no equal or higher number. With a maximum of 42,
    // a table that reaches 30 receives 42, and one that reaches 50 is left alone; a second call
    // therefore adds nothing.
    db::Run(ConnexionPour(QStringLiteral("qrGenNumeroVavuv")),
            QStringLiteral("INSERT INTO gen_numero_vavuv (ID) SELECT :n FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
                           "gen_numero_vavuv WHERE ID >= :n2)"),
            {{QStringLiteral("n"), Id(NumeroVavuvMax)}, {QStringLiteral("n2"), Id(NumeroVavuvMax)}});
}

}  // namespace qor::torvane::rollover
