#include "ledrin/closing/handover/cash_minutes.h"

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
const QString kDifferent = QStringLiteral("Le total du numéraire est différent du solde de compte caisse.");
}  // namespace

QString SuffixeEuro(Currency v) {
    static const char* const suffixes[] = {"500", "200", "100", "50", "20", "10", "5", "2", "1",
                                           "050", "020", "010", "005", "002", "001"};
    static const char* const valeurs[] = {"500", "200", "100", "50", "20", "10", "5", "2", "1",
                                          "0.5", "0.2", "0.1", "0.05", "0.02", "0.01"};
    for (int i = 0; i < 15; ++i)
        if (v == *Currency::parse(QString::fromLatin1(valeurs[i]))) return QString::fromLatin1(suffixes[i]);
    return {};
}

QString SuffixeFranc(Currency v) {
    for (int f : {10000, 5000, 1000, 500, 100, 50, 20, 10, 5, 2, 1})
        if (v == Currency::fromUnits(f)) return QString::number(f);
    return {};
}

int ControlerValeurActive(const QString& libelle, Currency montant) {
    if (libelle.trimmed().isEmpty()) return 570;
    if (montant <= Currency()) return 571;
    return 0;
}

int TdmPVCaisse::Portee(int origine) {
    if (origine != 0) return 0;
    if (!contexte_.EstAgence()) return 2;
    int portee = 1;
    dm_.LectureCoherente([&] {
        const auto p = SelectionnerInfoPassation(contexte_.etablissementId);
        portee = p && p->motif == QLatin1Char('C') ? 0 : 1;
    });
    return portee;
}

std::vector<Numeraire> TdmPVCaisse::OuvrirNumeraires(QString* refus) {
    const bool franc = contexte_.codeMetropole == QLatin1Char('T');
    std::vector<Numeraire> r;
    QStringList sansChamp;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT N.NUMERAIRE_ID, N.BILLET_PIECE, N.VALEUR_UNITAIRE, P.NOMBRE, X.LIBELLE FROM NUMERAIRES N "
                           "LEFT JOIN PVCAISSE P ON P.NUMERAIRE_ID = N.NUMERAIRE_ID AND P.ETABLISSEMENT_ID = "
                           ":ETABLISSEMENT_ID LEFT JOIN EXPRESSIONS_EURO X ON X.EXPRESSION_EURO_ID = N.EXPRESSION WHERE "
                           "N.EXPRESSION = :Z ORDER BY N.VALEUR_UNITAIRE DESC"),
            {{kEtab, contexte_.etablissementId}, {QStringLiteral("Z"), franc ? QStringLiteral("TOM") : QStringLiteral("EUR")}});
        for (q->First(); !q->Eof(); q->Next()) {
            Numeraire n;
            n.numeraireId = q->Fields(0).AsLargeInt();
            const QString bp = q->Fields(1).AsString();
            n.billetPiece = bp.isEmpty() ? QChar() : bp.at(0);
            n.valeurUnitaire = q->Fields(2).AsCurrency();
            if (!q->Fields(3).IsNull()) n.nombre = q->Fields(3).AsInteger();
            n.devise = q->Fields(4).IsNull() ? QString() : q->Fields(4).AsString().trimmed();
            n.suffixe = franc ? SuffixeFranc(n.valeurUnitaire) : SuffixeEuro(n.valeurUnitaire);
            if (n.suffixe.isEmpty())
                sansChamp << QStringLiteral("%1 (%2)").arg(n.numeraireId).arg(n.valeurUnitaire.toString(2));
            r.push_back(n);
        }
    });
    if (!sansChamp.isEmpty()) {
        // A denomination the dialog cannot count would leave the count short of the cash it holds.
        if (refus)
            *refus = QStringLiteral("Les numéraires suivants n'ont pas de zone de saisie : ") +
                     sansChamp.join(QStringLiteral(", ")) + QLatin1Char('.');
        return {};
    }
    return r;
}

std::vector<TValeurActive> TdmPVCaisse::ChargerValeursActives() {
    std::vector<TValeurActive> r;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT VALEUR_ACTIVE_ID, LIBELLE, MONTANT FROM VALEURS_ACTIVES WHERE "
                                                  "ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY VALEUR_ACTIVE_ID"),
                                   {{kEtab, contexte_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            TValeurActive v;
            v.etat = 3;
            v.valeurActiveId = q->Fields(0).AsLargeInt();
            v.libelle = q->Fields(1).AsString().trimmed();
            v.montant = q->Fields(2).AsCurrency();
            r.push_back(v);
        }
    });
    return r;
}

ResultatPVCaisse TdmPVCaisse::Enregistrer(int portee, const std::vector<CompteNumeraire>& comptes,
                                          std::vector<TValeurActive>& valeurs) {
    ResultatPVCaisse r;
    const QString& etab = contexte_.etablissementId;
    std::vector<std::int64_t> nouveaux(valeurs.size(), 0);
    try {
        TransactionGuard tg(dm_);
        db::Exists(connexion(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
                   {{kEtab, etab}});
        if (sonde) sonde();
        Currency total;
        for (const CompteNumeraire& c : comptes)
            total += db::ScalarCurrency(connexion(), QStringLiteral("SELECT VALEUR_UNITAIRE FROM NUMERAIRES WHERE NUMERAIRE_ID = :N"),
                                        {{QStringLiteral("N"), c.numeraireId}}) *
                     c.nombre;
        r.solde = SoldeCaisse(portee != 0, etab);
        if (total != r.solde) {
            r.message = 483;
            r.texte = kDifferent;
            return r;
        }
        for (const CompteNumeraire& c : comptes) {
            if (c.stocke) {
                db::Run(connexion(),
                        QStringLiteral("UPDATE PVCAISSE SET NOMBRE = :NOMBRE WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                                       "AND NUMERAIRE_ID = :N"),
                        {{kEtab, etab}, {QStringLiteral("N"), c.numeraireId}, {QStringLiteral("NOMBRE"), c.nombre}});
            } else {
                // Counted by another user since the load: the key refuses this count, his stands.
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO PVCAISSE (ETABLISSEMENT_ID, NUMERAIRE_ID, AGENCE_ID, NOMBRE) VALUES "
                                       "(:ETABLISSEMENT_ID, :N, :A, :NOMBRE)"),
                        {{kEtab, etab}, {QStringLiteral("N"), c.numeraireId}, {QStringLiteral("A"), contexte_.agence},
                         {QStringLiteral("NOMBRE"), c.nombre}});
            }
        }
        for (std::size_t i = 0; i < valeurs.size(); ++i) {
            const TValeurActive& v = valeurs[i];
            switch (v.etat) {
                case 0:
                    nouveaux[i] = dm_.GetNewId();
                    db::Run(connexion(),
                            QStringLiteral("INSERT INTO VALEURS_ACTIVES (VALEUR_ACTIVE_ID, ETABLISSEMENT_ID, AGENCE_ID, "
                                           "LIBELLE, MONTANT) VALUES (:ID, :ETABLISSEMENT_ID, :A, :L, :M)"),
                            {{QStringLiteral("ID"), nouveaux[i]}, {kEtab, etab}, {QStringLiteral("A"), contexte_.agence},
                             {QStringLiteral("L"), v.libelle.trimmed()}, {QStringLiteral("M"), v.montant}});
                    break;
                case 1:
                    if (v.valeurActiveId > 0)
                        db::Run(connexion(), QStringLiteral("DELETE FROM VALEURS_ACTIVES WHERE VALEUR_ACTIVE_ID = :ID"),
                                {{QStringLiteral("ID"), v.valeurActiveId}});
                    break;
                case 2:
                    db::Run(connexion(),
                            QStringLiteral("UPDATE VALEURS_ACTIVES SET LIBELLE = :L, MONTANT = :M WHERE VALEUR_ACTIVE_ID = :ID"),
                            {{QStringLiteral("L"), v.libelle.trimmed()}, {QStringLiteral("M"), v.montant},
                             {QStringLiteral("ID"), v.valeurActiveId}});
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
    } catch (const db::DbDuplicateKey&) {
        r.message = 240;
        r.texte = kModifiee;
        return r;
    }
    std::vector<TValeurActive> restent;
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
        TValeurActive v = valeurs[i];
        if (v.etat == 1) continue;
        if (v.etat == 0) v.valeurActiveId = nouveaux[i];
        v.etat = 3;
        restent.push_back(v);
    }
    valeurs = restent;
    r.enregistre = true;
    return r;
}

std::vector<TValeurInactive> TdmPVCaisse::ChargerValeursInactives(const QString& etab, const QString& fonction) {
    std::vector<TValeurInactive> r;
    for (const MouvementCompte& m : SelectionnerMouvements(TypeSelection::Fonction, etab, fonction))
        r.push_back({etab, m.libelle, m.numero, m.compteId, CalculerSolde(2, m.debit, m.credit)});
    return r;
}

Currency TdmPVCaisse::SoldeCrediteurPCHAR() {
    Currency s;
    for (const MouvementCompte& m :
         SelectionnerMouvements(TypeSelection::Fonction, contexte_.etablissementId, QStringLiteral("PCHAR")))
        s += CalculerSolde(1, m.debit, m.credit);
    return s;
}

QString TdmPVCaisse::NomComptableAgence(const QString& agenceId) {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                            {{kEtab, agenceId}})
        .trimmed();
}

bool TdmPVCaisse::PeutImprimer(int portee) {
    bool ok = true;
    if (portee == 0) dm_.LectureCoherente([&] { ok = ControlerPVCaisse(false); });
    return ok;
}

void TdmPVCaisse::ApresImpression(bool imprime) {
    if (!imprime) return;
    TransactionGuard tg(dm_);
    MajFlagEdition(dpPVCaisse, true, contexte_.etablissementId);
    tg.Commit();
}

}  // namespace qor::ledrin::handover
