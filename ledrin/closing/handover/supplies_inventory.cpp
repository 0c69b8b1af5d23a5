#include "ledrin/closing/handover/supplies_inventory.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::handover {

namespace {
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
const QString kModifiee = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être sauvegardées.");
QString Texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); }
Currency Montant(const db::Field& f) { return f.IsNull() ? Currency() : f.AsCurrency(); }
}  // namespace

Currency CalculerValeurTotale(Currency nombre, Currency valeurUnitaire) {
    return nombre.multipliedBy(valeurUnitaire).rounded(4);
}

std::vector<CompteInventaire> TdmInventaireAPPRO::DefinirRequeteGrilleVisu() {
    std::vector<CompteInventaire> r;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, R.NUMERO, R.LIBELLE, (SELECT COUNT(*) FROM INVENTAIRES I WHERE "
                           "I.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND I.COMPTE_REFERENCE_CG_ID = R.COMPTE_REFERENCE_ID) "
                           "FROM COMPTES_REFERENCES_PLAN R WHERE EXISTS (SELECT 1 FROM COMPTES_CG C WHERE "
                           "C.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID2 "
                           "AND C.NUMERO LIKE '3%' AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = "
                           "C.COMPTE_CG_ID)) ORDER BY R.COMPTE_REFERENCE_ID"),
            {{kEtab, contexte_.etablissementId}, {QStringLiteral("ETABLISSEMENT_ID2"), contexte_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), Texte(q->Fields(1)), Texte(q->Fields(2)), q->Fields(3).AsInteger()});
    });
    return r;
}

std::vector<LigneInventaireEdition> TdmInventaireAPPRO::RechercherDonnneesReport() {
    std::vector<LigneInventaireEdition> r;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT I.COMPTE_REFERENCE_CG_ID, R.NUMERO, I.DESIGNATION, I.UNITE, I.NOMBRE, "
                           "I.VALEUR_UNITAIRE, I.VALEUR_GLOBALE, I.OBSERVATIONS, I.INVENTAIRE_ID FROM INVENTAIRES I "
                           "JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = I.COMPTE_REFERENCE_CG_ID WHERE "
                           "I.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND EXISTS (SELECT 1 FROM COMPTES_CG C WHERE "
                           "C.COMPTE_REFERENCE_ID = I.COMPTE_REFERENCE_CG_ID AND C.ETABLISSEMENT_ID = I.ETABLISSEMENT_ID "
                           "AND C.NUMERO LIKE '3%') ORDER BY I.COMPTE_REFERENCE_CG_ID, I.INVENTAIRE_ID"),
            {{kEtab, contexte_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            LigneInventaireEdition l;
            l.compteReferenceId = q->Fields(0).AsLargeInt();
            l.numero = Texte(q->Fields(1));
            l.designation = Texte(q->Fields(2));
            l.unite = Texte(q->Fields(3));
            l.nombre = Montant(q->Fields(4));
            l.valeurUnitaire = Montant(q->Fields(5));
            l.valeurGlobale = Montant(q->Fields(6));
            l.observations = Texte(q->Fields(7));
            l.inventaireId = q->Fields(8).AsLargeInt();
            r.push_back(l);
        }
    });
    return r;
}

bool TdmInventaireAPPRO::RechercherExistanceInventaire(std::int64_t id) {
    return db::Exists(connexion(), QStringLiteral("SELECT 1 FROM INVENTAIRES WHERE INVENTAIRE_ID = :ID"),
                      {{QStringLiteral("ID"), id}});
}

std::vector<TLignesJustif> TdmInventaireAPPRO::ChargerLignesJustif(std::int64_t compteReferenceId) {
    std::vector<TLignesJustif> r;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT I.INVENTAIRE_ID, I.COMPTE_REFERENCE_CG_ID, R.NUMERO, R.LIBELLE, I.DESIGNATION, "
                           "I.OBSERVATIONS, I.TYPE_JUSTIF, I.VALEUR_GLOBALE, I.UNITE, I.NOMBRE, I.VALEUR_UNITAIRE FROM "
                           "INVENTAIRES I JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = "
                           "I.COMPTE_REFERENCE_CG_ID WHERE I.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                           "I.COMPTE_REFERENCE_CG_ID = :REF ORDER BY I.INVENTAIRE_ID, I.DESIGNATION"),
            {{kEtab, contexte_.etablissementId}, {QStringLiteral("REF"), compteReferenceId}});
        for (q->First(); !q->Eof(); q->Next()) {
            TLignesJustif l;
            l.inventaireId = q->Fields(0).AsLargeInt();
            l.compteReferenceId = q->Fields(1).AsLargeInt();
            l.numero = Texte(q->Fields(2));
            l.libelle = Texte(q->Fields(3));
            l.designation = Texte(q->Fields(4));
            l.observations = Texte(q->Fields(5));
            const QString t = Texte(q->Fields(6));
            l.typeJustif = t.isEmpty() ? QLatin1Char('H') : t.at(0);
            l.valeurGlobale = l.valeurTotale = Montant(q->Fields(7));
            l.unite = Texte(q->Fields(8));
            l.nombre = Montant(q->Fields(9));
            l.valeurUnitaire = Montant(q->Fields(10));
            l.etat = 3;
            r.push_back(l);
        }
    });
    return r;
}

ResultatInventaire TdmInventaireAPPRO::EnregistrerLignesJustif(std::vector<TLignesJustif>& lignes) {
    ResultatInventaire r;
    std::vector<std::int64_t> nouveaux(lignes.size(), 0);
    try {
        TransactionGuard tg(dm_);
        // The stored lines still there, locked until the commit: a line another user deleted since
        // the load refuses the whole save.
        for (const TLignesJustif& l : lignes) {
            if (l.inventaireId <= 0) continue;
            if (!db::Exists(connexion(), QStringLiteral("SELECT 1 FROM INVENTAIRES WHERE INVENTAIRE_ID = :ID FOR UPDATE"),
                            {{QStringLiteral("ID"), l.inventaireId}})) {
                r.message = 240;
                r.texte = kModifiee;
                return r;
            }
        }
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            const TLignesJustif& l = lignes[i];
            const bool globale = l.typeJustif == QLatin1Char('H');
            // A line justified here is worth its quantity times its unit value, whatever was typed.
            const Currency valeur = globale ? l.valeurGlobale : CalculerValeurTotale(l.nombre, l.valeurUnitaire);
            db::NamedValues v{{QStringLiteral("DESIGNATION"), l.designation.trimmed()},
                              {QStringLiteral("UNITE"), globale ? QString() : l.unite.trimmed()},
                              {QStringLiteral("NOMBRE"), globale ? Currency() : l.nombre},
                              {QStringLiteral("VALEUR_UNITAIRE"), globale ? Currency() : l.valeurUnitaire},
                              {QStringLiteral("VALEUR_GLOBALE"), valeur},
                              {QStringLiteral("OBSERVATIONS"), l.observations.trimmed()},
                              {QStringLiteral("TYPE_JUSTIF"), globale ? QStringLiteral("H") : QStringLiteral("G")}};
            const QString colonnes = QStringLiteral(
                "DESIGNATION = :DESIGNATION, UNITE = :UNITE, NOMBRE = :NOMBRE, VALEUR_UNITAIRE = :VALEUR_UNITAIRE, "
                "VALEUR_GLOBALE = :VALEUR_GLOBALE, OBSERVATIONS = :OBSERVATIONS, TYPE_JUSTIF = :TYPE_JUSTIF");
            switch (l.etat) {
                case 0:
                    nouveaux[i] = dm_.GetNewId();
                    v.push_back({QStringLiteral("ID"), nouveaux[i]});
                    v.push_back({kEtab, contexte_.etablissementId});
                    v.push_back({QStringLiteral("REF"), l.compteReferenceId});
                    db::Run(connexion(),
                            QStringLiteral("INSERT INTO INVENTAIRES SET INVENTAIRE_ID = :ID, ETABLISSEMENT_ID = "
                                           ":ETABLISSEMENT_ID, COMPTE_REFERENCE_CG_ID = :REF, ") +
                                colonnes,
                            v);
                    break;
                case 1:
                    if (l.inventaireId > 0)
                        db::Run(connexion(), QStringLiteral("DELETE FROM INVENTAIRES WHERE INVENTAIRE_ID = :ID"),
                                {{QStringLiteral("ID"), l.inventaireId}});
                    break;
                case 2:
                    v.push_back({QStringLiteral("ID"), l.inventaireId});
                    db::Run(connexion(), QStringLiteral("UPDATE INVENTAIRES SET ") + colonnes +
                                             QStringLiteral(" WHERE INVENTAIRE_ID = :ID"),
                            v);
                    break;
                default: break;
            }
        }
        tg.Commit();
    } catch (const EConcurrence&) {
        r.message = 240;
        r.texte = kModifiee;
        return r;
    } catch (const db::DbConflict&) {
        r.message = 240;
        r.texte = kModifiee;
        return r;
    }
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        TLignesJustif& l = lignes[i];
        if (l.etat == 0) {
            l.inventaireId = nouveaux[i];
            l.etat = 3;
        } else if (l.etat == 2) {
            l.etat = 3;
        }
        if (l.typeJustif != QLatin1Char('H')) l.valeurTotale = CalculerValeurTotale(l.nombre, l.valeurUnitaire);
    }
    r.enregistre = true;
    return r;
}

QDate TdmInventaireAPPRO::DateInventaire(int origine) {
    if (origine != 0) return contexte_.dateTravail;
    QDate d;
    dm_.LectureCoherente([&] {
        if (const auto p = SelectionnerInfoPassation(contexte_.etablissementId)) d = p->dateJustifInventaire;
    });
    return d;
}

void TdmInventaireAPPRO::MajFlagInventaire() {
    TransactionGuard tg(dm_);
    MajFlagEdition(dpInventaire, true, contexte_.etablissementId);
    tg.Commit();
}

}  // namespace qor::ledrin::handover
