/*
 * Reads and updates what the documents window and its printouts need for one authorisation: the
 * requests with their states, the window's heading, the data of the official letters and the
 * content of the summary sheet. The methods that query the database run their body inside
 * journaliser, so a failed query is logged and still reaches the caller. Demandes and Entete
 * describe the authorisation, Donnees and Fiche feed the printouts, MarquerImprimes records a
 * finished printing, and ToutImprime then reads the states again through Demandes. They share the
 * connection of dm_, the session copied into ctx_ and the label cache etats_.
 */
#include "ledrin/cash_office_rights/documents/document_requests.h"

#include "framework/business_objects_cash_office.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/cash_office_rights/authorisations.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// A query that fails is logged with what it was doing and the server's words, then goes on to the
// caller, who tells the user.
template <typename F>
auto journaliser(TdmMain& dm, const char* operation, F&& f) {
    // Some bodies return nullopt or a bare 0 in one place and a full value in another, so the
    // lambdas passed in spell out their return type; auto then hands that type on to the method.
    try {
        return f();
    } catch (const EQorError&) {
        // The program's own errors, such as the one Fiche raises when no scale can be read, go
        // through without a log entry. This handler must stay ahead of the general one, because
        // the first handler that matches wins.
        throw;
    } catch (const std::exception& e) {
        dm.Log('W', QStringLiteral("LEDR : ") + QString::fromLatin1(operation) + QLatin1Char('\n') + QString::fromUtf8(e.what()),
               QStringLiteral("TdmDocumentsVavuv.") + QString::fromLatin1(operation));
        // A bare throw keeps the original exception and its type, so callers can still tell one
        // failure from another; throwing e would reduce it to std::exception.
        throw;
    }
}

}  // namespace

// The three forms of the creation decision, 10, 11 and 12, share one caption. Several captions end
// with a space that belongs to the text, so a comparison with them has to keep it.
QString LibelleDocument(int document) {
    switch (document) {
    case 10:
    case 11:
    case 12: return QStringLiteral("Arrêté de création");
    case 21: return QStringLiteral("Ouverture d'un compte Trésor");
    case 30: return QStringLiteral("Nomination du régisseur ");
    case 40: return QStringLiteral("Accréditation du régisseur ");
    case 50: return QStringLiteral("Arrêté de cautionnement ");
    case 70: return QStringLiteral("Remise de service de mutation ");
    case 71: return QStringLiteral("Remise de service de fin de régie ");
    case 80: return QStringLiteral("Certificat libératoire ");
    default: return {};
    }
}

// The data module is held by reference and must outlive this object. The session is copied, so a
// year, working date or establishment changed afterwards in the caller's context is not seen here.
TdmDocumentsVavuv::TdmDocumentsVavuv(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Gives one entry per row of EDITION_DOC_VAVUV, whatever its state; a number LibelleDocument does
// not know is still listed, with an empty caption. No rows gives an empty list, which ToutImprime
// treats as not printed.
std::vector<DemandeDocument> TdmDocumentsVavuv::Demandes(std::int64_t habilitationId) {
    return journaliser(dm_, "RenseignementHR", [&]() -> std::vector<DemandeDocument> {
        // The refresh is skipped while a transaction is open, so a caller that already works in
        // one goes on reading within it. The other reading methods keep the same rule.
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        std::vector<DemandeDocument> out;
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT DOCUMENT_VAVUV_ID, ETAT_ID FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = :h ORDER BY DOCUMENT_VAVUV_ID"),
            {{QStringLiteral("h"), static_cast<long long>(habilitationId)}});
        for (q->First(); !q->Eof(); q->Next()) {
            // The state is trimmed because Imprimable and ToutImprime compare it exactly with one
            // letter: a padded "E " would count as neither printable nor printed.
            const int d = static_cast<int>(q->Fields(0).AsInteger());
            out.push_back({d, LibelleDocument(d), q->Fields(1).AsString().trimmed()});
        }
        return out;
    });
}

// The state filter of the UPDATE decides what changes, not the list received. With documents 10,
// 30 and 40 in states "A", "E" and "R", the first two are set to "E" and counted, giving 2, while
// 40 stays "R". An "E" row is rewritten with the same value, so a reprint counts too.
int TdmDocumentsVavuv::MarquerImprimes(std::int64_t habilitationId, const std::vector<int>& documents) {
    return journaliser(dm_, "UpdateEditionDoc", [&]() -> int {
        // Leaving here avoids opening a transaction for nothing and building a condition over an
        // empty list.
        if (documents.empty()) return 0;
        // A reprint in read-only access changes no state ("E" stays "E", "A" waits for a writer).
        if (ctx_.user && ctx_.user->GetNiveauAcces(QStringLiteral("ActionDocumentsVavuv")) != fmReadWrite) return 0;
        TransactionGuard trans(dm_);
        db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(habilitationId)}};
        // The numbers are widened to 64 bits because InCondition is given the same integer type as
        // the identifiers.
        std::vector<std::int64_t> liste(documents.begin(), documents.end());
        // The condition has to be built before the statement runs: v goes to InCondition with the
        // prefix "d" and then to Run, together with the text that refers to its parameters.
        const QString dans = db::InCondition(QStringLiteral("DOCUMENT_VAVUV_ID"), QStringLiteral("d"), liste, v);
        const std::int64_t n = db::Run(dm_.MyConnection(), QStringLiteral(
            "UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = :h AND ETAT_ID IN ('A', 'E') AND ") + dans, v);
        // Only this call makes the new states final. An exception raised by the UPDATE leaves the
        // block before it, and journaliser logs it on the way out.
        trans.Commit();
        return static_cast<int>(n);
    });
}

// Gives one line per authorisation, not per régisseur: someone who holds two authorisations
// appears twice, with a different habilitationId each time. The inner join leaves out
// authorisations that have no régisseur. Ordering by identifier after the name keeps the lines of
// two people with the same name from mixing.
std::vector<LigneRegisseur> TdmDocumentsVavuv::Regisseurs(const QString& etablissementId) {
    return journaliser(dm_, "RemplitComboRegisseur", [&]() -> std::vector<LigneRegisseur> {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        std::vector<LigneRegisseur> out;
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT R.REGISSEUR_ID, R.NOM, H.HABILITATION_VAVUV_ID FROM HABILITATIONS_REGIES H "
            "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID WHERE H.ETABLISSEMENT_ID = :e "
            "ORDER BY R.NOM, R.REGISSEUR_ID, H.HABILITATION_VAVUV_ID"),
            {{QStringLiteral("e"), etablissementId}});
        // The fields are not taken in the order of the SELECT: the structure wants the two
        // identifiers first, then the name, hence 0, 2, 1.
        for (q->First(); !q->Eof(); q->Next())
            out.push_back({q->Fields(0).AsInteger(), q->Fields(2).AsInteger(), q->Fields(1).AsString().trimmed()});
        return out;
    });
}

// The establishment is part of the WHERE clause, so an authorisation that belongs to another one
// gives nullopt exactly as an unknown identifier does.
std::optional<EnteteDocuments> TdmDocumentsVavuv::Entete(std::int64_t habilitationId, const QString& etablissementId) {
    return journaliser(dm_, "RenseignementHR", [&]() -> std::optional<EnteteDocuments> {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        const db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(habilitationId)},
                                {QStringLiteral("e"), etablissementId}};
        // The means and natures are counted in subqueries rather than joined, which keeps a single
        // row; joining the three tables would multiply their rows by each other. Rows whose
        // UTILISABLE is not 'O' do not count.
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT H.OBJET, H.TYPE_HABILITATION_ID, T.LIBELLE, H.DATE_CLOTURE, "
            "(SELECT COUNT(*) FROM MOYENS_REGLEMENT M WHERE M.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID AND M.UTILISABLE = 'O'), "
            "(SELECT COUNT(*) FROM NATURES_RECETTES N WHERE N.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID AND N.UTILISABLE = 'O'), "
            "(SELECT COUNT(*) FROM NATURES_DEPENSES N WHERE N.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID AND N.UTILISABLE = 'O') "
            "FROM HABILITATIONS_REGIES H JOIN TYPE_HABILITATIONS T ON T.TYPE_HABILITATION_ID = H.TYPE_HABILITATION_ID "
            "WHERE H.HABILITATION_VAVUV_ID = :h AND H.ETABLISSEMENT_ID = :e"), v);
        if (q->Eof()) return std::nullopt;
        EnteteDocuments e;
        e.objet = q->Fields(0).AsString().trimmed();
        e.type = q->Fields(1).AsString().trimmed();
        e.libelleType = q->Fields(2).AsString().trimmed();
        // A closing date of any value marks the authorisation closed; the date itself is not
        // compared with today.
        e.cloturee = !q->Fields(3).IsNull();
        const bool moyens = q->Fields(4).AsInteger() > 0, recettes = q->Fields(5).AsInteger() > 0,
                   depenses = q->Fields(6).AsInteger() > 0;
        // With two usable means, one receipt nature and no expense nature, an "RR" is complete,
        // while an "RA" or a mixed authorisation is not. Any type other than "RR" and "RA" needs
        // both sides.
        if (e.type == QLatin1String("RR")) e.complete = moyens && recettes;
        else if (e.type == QLatin1String("RA")) e.complete = moyens && depenses;
        else e.complete = moyens && recettes && depenses;
        return e;
    });
}

// Fills one structure from several queries, which SectionsDocuments and RapportDocuments then use
// without touching the database. Surety and indemnity are the amounts stored with the
// authorisation, whereas Fiche takes them from the current scale.
DonneesDocuments TdmDocumentsVavuv::Donnees(std::int64_t habilitationId) {
    return journaliser(dm_, "Donnees", [&]() -> DonneesDocuments {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::Connection& c = dm_.MyConnection();
        const db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(habilitationId)}};
        DonneesDocuments d;
        // The left joins keep the row when there is no deposit account, substitute, predecessor or
        // agency, and those texts then come out empty. COMPTES_DEPOTS is joined twice: D is the
        // authorisation's own account, ED the establishment's, used only to reach the label of its
        // holder. The fields are read by position below, so a column added in the middle shifts
        // every index after it.
        auto q = db::OpenStatement(c, QStringLiteral(
            "SELECT H.TYPE_HABILITATION_ID, H.OBJET, E.PATRONYME, E.ADRESSE1, E.ADRESSE2, E.CODE_POSTAL, E.VILLE, "
            "E.CHEF_ETABLISSEMENT, H.DUREE, H.DATE_HABILITATION, H.DATE_MUTATION, H.DATE_CLOTURE, H.COMPTE_DEPOT_ID, "
            "D.MONTANT_MAX, H.CAUTION, H.INDEMNITE, R.ENCAISSE_MAX, A.AVANCE, G.NOM, S.NOM, P.NOM, D.TENEUR, D.CCP_TRESOR, "
            "D.LIBELLE, D.RIB, D.BIC, D.IBAN, TE.LIBELLE, H.ETABLISSEMENT_ID, AG.PATRONYME "
            "FROM HABILITATIONS_REGIES H JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID "
            "LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = H.COMPTE_DEPOT_ID "
            "LEFT JOIN HABILITATIONS_REGIES_RECETTES R ON R.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
            "LEFT JOIN HABILITATIONS_REGIES_AVANCES A ON A.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
            "LEFT JOIN REGISSEURS G ON G.REGISSEUR_ID = H.REGISSEUR_ID "
            "LEFT JOIN REGISSEURS S ON S.REGISSEUR_ID = H.REGISSEUR_SUPPLEANT_ID "
            "LEFT JOIN REGISSEURS P ON P.REGISSEUR_ID = H.REGISSEUR_PRECEDENT_ID "
            "LEFT JOIN COMPTES_DEPOTS ED ON ED.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
            "LEFT JOIN TENEURS_COMPTES TE ON TE.TENEUR_ID = ED.TENEUR_ID "
            "LEFT JOIN ETABLISSEMENTS AG ON AG.ETABLISSEMENT_ID = E.AGENCE_ID "
            "WHERE H.HABILITATION_VAVUV_ID = :h"), v);
        // An unknown authorisation gives the structure with its default values, not an error.
        if (q->Eof()) return d;
        const auto t = [&](int i) { return q->Fields(i).AsString().trimmed(); };
        d.type = t(0);
        d.objet = t(1);
        d.patronyme = t(2);
        d.adresse1 = t(3);
        d.adresse2 = t(4);
        d.codePostal = t(5);
        d.ville = t(6);
        d.chef = t(7);
        d.duree = static_cast<int>(q->Fields(8).AsInteger());
        d.dateHabilitation = q->Fields(9).AsDate();
        d.dateMutation = q->Fields(10).AsDate();
        d.dateCloture = q->Fields(11).AsDate();
        // This flag comes from the authorisation's own column, not from the joined account, and
        // chooses the wording of the deposit article.
        d.avecCompteDepot = !q->Fields(12).IsNull();
        d.depotMax = q->Fields(13).AsCurrency();
        d.caution = q->Fields(14).AsCurrency();
        d.indemnite = q->Fields(15).AsCurrency();
        d.encaisseMax = q->Fields(16).AsCurrency();
        d.avance = q->Fields(17).AsCurrency();
        d.regisseur = t(18);
        d.suppleant = t(19);
        d.precedent = t(20);
        d.teneurDepot = t(21);
        d.ccpTresor = t(22);
        d.libelleDepot = t(23);
        d.rib = t(24);
        d.bic = t(25);
        d.iban = t(26);
        d.teneurEtablissement = t(27);
        // Kept for the two account counts below, which concern the authorisation's establishment
        // and not the one of the session.
        const QString etab = t(28);
        d.nomAgence = t(29);
        // The accountant signs for the establishment chosen at login.
        auto a = db::OpenStatement(c, QStringLiteral("SELECT COMPTABLE, LIBELLE_COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), ctx_.etablissementId}});
        if (!a->Eof()) {
            d.comptable = a->Fields(0).AsString().trimmed();
            d.libelleComptable = a->Fields(1).AsString().trimmed();
        }
        auto nr = db::OpenStatement(c, QStringLiteral(
            "SELECT C.LIBELLE FROM NATURES_RECETTES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID "
            "WHERE N.HABILITATION_VAVUV_ID = :h AND N.UTILISABLE = 'O' ORDER BY N.CODE, N.NATURE_RECETTE_ID"), v);
        for (nr->First(); !nr->Eof(); nr->Next()) d.naturesRecettes << nr->Fields(0).AsString().trimmed();
        auto nd = db::OpenStatement(c, QStringLiteral(
            "SELECT C.LIBELLE, N.MONTANT_MAX FROM NATURES_DEPENSES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID "
            "WHERE N.HABILITATION_VAVUV_ID = :h AND N.UTILISABLE = 'O' ORDER BY N.CODE, N.NATURE_DEPENSE_ID"), v);
        for (nd->First(); !nd->Eof(); nd->Next())
            d.naturesDepenses.emplace_back(nd->Fields(0).AsString().trimmed(), nd->Fields(1).AsCurrency());
        // One text serves both counts, with only the authorisation code changing. The decisions
        // compare each result with the number of usable natures: 12 possible accounts and 12
        // natures give the general wording, 11 natures give a list.
        const QString possibles = QStringLiteral(
            "SELECT COUNT(*) FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "WHERE C.ETABLISSEMENT_ID = :e AND A.AUTORISATION_ID = :a");
        d.comptesRecettes = static_cast<int>(db::ScalarInteger(c, possibles, {{QStringLiteral("e"), etab}, {QStringLiteral("a"), QStringLiteral("RRAG")}}));
        d.comptesDepenses = static_cast<int>(db::ScalarInteger(c, possibles, {{QStringLiteral("e"), etab}, {QStringLiteral("a"), QStringLiteral("RGDEP")}}));
        // True as soon as one usable means is posted to an account whose number starts with 5151,
        // such as 5151 itself or 51512. It adds the bank card line to the letter that requests the
        // account.
        d.compte5151 = db::ScalarInteger(c, QStringLiteral(
            "SELECT COUNT(*) FROM MOYENS_REGLEMENT M JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID "
            "WHERE M.HABILITATION_VAVUV_ID = :h AND M.UTILISABLE = 'O' AND C.NUMERO LIKE '5151%'"), v) > 0;
        return d;
    });
}

// The table is read on the first call and kept for the life of the object, so a label changed
// later is not picked up. A state without a label is returned as it is, which still gives the
// window something to show.
QString TdmDocumentsVavuv::LibelleEtat(const QString& etat) {
    return journaliser(dm_, "RenseignementHR", [&]() -> QString {
        if (etats_.empty()) {
            auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT ETAT_ID, LIBELLE FROM ETAT_DOCUMENT"));
            for (q->First(); !q->Eof(); q->Next()) etats_[q->Fields(0).AsString().trimmed()] = q->Fields(1).AsString().trimmed();
        }
        const auto it = etats_.find(etat);
        return it == etats_.end() ? etat : it->second;
    });
}

// Needs no journaliser of its own, since Demandes already logs its failures. States "E", "E" and
// "R" give false: a request waiting for bank details holds back the whole authorisation.
bool TdmDocumentsVavuv::ToutImprime(std::int64_t habilitationId) {
    const auto demandes = Demandes(habilitationId);
    if (demandes.empty()) return false;
    for (const auto& d : demandes)
        if (d.etat != QLatin1String("E")) return false;
    return true;
}

std::optional<FicheHabilitation> TdmDocumentsVavuv::Fiche(std::int64_t habilitationId) {
    return journaliser(dm_, "Fiche", [&]() -> std::optional<FicheHabilitation> {
        TdmVisuHabilitation lecture(dm_, ctx_);
        TChap2Art4_Vs bareme;
        // A sheet never shows a surety computed without its scale.
        if (!lecture.GetRegCompt(bareme)) throw EQorError(dm_.GetMessageTexte(1));
        THabilVavuv h;
        // The scale is passed by address and set before loading. It is declared ahead of h, so it
        // is destroyed after it and the pointer stays valid throughout.
        h.SetBareme(&bareme);
        if (!lecture.Charger(habilitationId, h)) return std::nullopt;
        FicheHabilitation f;
        f.type = h.Type().ID();
        f.exercice = ctx_.anneeExercice;
        f.dateTravail = ctx_.dateTravail;
        // This call must stay ahead of GetCaution and GetIndemnite, whose amounts it brings up to
        // date.
        f.duree = h.GetDuree();  // also the surety and indemnity of today's scale
        f.debut = h.DATE_DEB_HABILITATION();
        f.fin = h.DATE_FIN_HABILITATION();
        f.dateHabilitation = h.DATE_HABILITATION();
        f.objet = h.OBJET();
        f.regisseur = h.Regisseur().NOM();
        f.grade = h.Regisseur().GRADE();
        f.suppleant = h.Suppleant().NOM();
        f.caution = h.GetCaution();
        f.indemnite = h.GetIndemnite();
        f.recettesMensuelles = h.Recette().RECETTES_MENSUELLES();
        f.encaisseMax = h.Recette().ENCAISSE_MAX();
        f.fondsCaisse = h.Recette().FONDS_CAISSE_MAX();
        f.periodiciteRecettes = h.Recette().PERIODICITE_JUSTIF();
        f.depensesMensuelles = h.Avance().DEPENSES_MENSUELLES();
        f.avance = h.Avance().AVANCE();
        f.periodiciteAvances = h.Avance().PERIODICITE_JUSTIFS();
        f.service = h.Avance().Service().CODE();
        f.rib = h.CompteDepot().RIB();
        f.bic = h.CompteDepot().BIC();
        f.iban = h.CompteDepot().IBAN();
        // A part without an account has a blank identifier and gets an empty number with no query.
        const auto numero = [&](const QString& id) {
            return id.trimmed().isEmpty() ? QString()
                                          : db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :c"),
                                                             {{QStringLiteral("c"), id.trimmed().toLongLong()}});
        };
        f.compteRecettes = numero(h.Recette().CompteHabilitation().ID());
        f.compteAvances = numero(h.Avance().CompteHabilitation().ID());
        // Two establishments are involved: name and town come from the authorisation's, the
        // academy from the session's. The academy is a subquery, so its absence leaves that text
        // empty without losing the row.
        auto e = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.VILLE, (SELECT A.LIBELLE FROM ETABLISSEMENTS X JOIN ACADEMIES A ON "
            "A.ACADEMIE_ID = X.ACADEMIE_ID WHERE X.ETABLISSEMENT_ID = :courant) FROM ETABLISSEMENTS E WHERE E.ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID}, {QStringLiteral("courant"), ctx_.etablissementId}});
        if (!e->IsEmpty()) {
            f.etablissementId = e->Fields(0).AsString().trimmed();
            f.patronyme = e->Fields(1).AsString().trimmed();
            f.ville = e->Fields(2).AsString().trimmed();
            f.academie = e->Fields(3).AsString().trimmed();
        }
        const TMoyenReglements& moyens = h.MoyenReglements();
        for (int i = 0; i < moyens.Count(); ++i) {
            const TMoyenReglement& m = moyens.Moyen(i);
            // Means withdrawn from use are left out of the sheet, as are the natures below; an
            // item without an account keeps its place with an empty number.
            if (!m.IsUtilisable()) continue;
            f.moyens.push_back({m.CODE(), m.LIBELLE(), m.Compte() ? m.Compte()->NUMERO() : QString(), m.AVANCE_RECETTE(),
                                m.IsDepot(), m.BORDEREAU() == QLatin1String("O"), m.NB_CHEQUES_BORDEREAU()});
        }
        for (int i = 0; i < h.NaturesRecettes().Count(); ++i) {
            const auto& n = h.NaturesRecettes().Nature(i);
            // Receipt natures carry no ceiling, so the maximum keeps its default value; only
            // expense natures fill it.
            if (n.UTILISABLE() == QLatin1Char('O'))
                f.naturesRecettes.push_back({n.CODE(), n.LIBELLE(), n.Compte() ? n.Compte()->NUMERO() : QString(), {}});
        }
        for (int i = 0; i < h.NaturesDepenses().Count(); ++i) {
            const auto& n = h.NaturesDepenses().Nature(i);
            if (n.UTILISABLE() == QLatin1Char('O'))
                f.naturesDepenses.push_back({n.CODE(), n.LIBELLE(), n.Compte() ? n.Compte()->NUMERO() : QString(), n.MONTANT_MAX()});
        }
        return f;
    });
}

}  // namespace qor::ledrin::cash_office_rights
