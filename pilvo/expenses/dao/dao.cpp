#include "pilvo/expenses/dao/dao.h"

#include <QStringList>

#include "framework/exceptions.h"
#include "framework/main_queries.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/picker_model.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "platform/db/db_error.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::market;

namespace qor::pilvo::dao {

namespace {

const int kTentatives = 3;

QString texteMajImpossible() { return QStringLiteral("Mise à jour de la base impossible"); }

// The columns both parts of the list return, in order.
QString colonnesListe(bool detaillee, const QString& service, const QString& compte, const QString& domaine,
                      const QString& activite, const QString& montant, int nbImputations) {
    QString s = QStringLiteral("D.DAO_ID, ") + service + QStringLiteral(" AS CODESERVICE, ") + compte +
                QStringLiteral(" AS CODECOMPTE, D.W_COMPTE_ID, D.W_SERVICE_ID, ") + domaine +
                QStringLiteral(" AS CODEDOMAINE, ") + activite + QStringLiteral(" AS CODEACTIVITE, ") + montant +
                QStringLiteral(" AS MONTANT, F.RAISON_SOCIALE, D.TYPE, D.VALIDITE, D.DATE_SAISIE, ") +
                QString::number(nbImputations) + QStringLiteral(" AS IMPUTATION_COUNT, D.MARCHE");
    if (detaillee) s += QStringLiteral(", D.NATURE, D.COMMENTAIRE, D.REFERENCE, D.NB_PIECES");
    return s;
}

QString filtreOrigine(FiltreOrigine filtre) {
    switch (filtre) {
        case FiltreOrigine::Comptable:
            return QStringLiteral(" AND D.TYPE IN ('M', 'D')");
        case FiltreOrigine::Regisseur:
            return QStringLiteral(" AND D.TYPE = 'R'");
        case FiltreOrigine::Toutes:
            break;
    }
    return {};
}

const QString kAttente = QStringLiteral(
    " FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID"
    " LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = D.FOURNISSEUR_ID");
const QString kAttenteWhere = QStringLiteral(" WHERE R.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND R.CONFIRME = 'N'");
const QString kChoix = QStringLiteral(
    " LEFT JOIN SERVICES S ON S.SERVICE_ID = D.W_SERVICE_ID"
    " LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " LEFT JOIN COMPTES C ON C.COMPTE_ID = D.W_COMPTE_ID"
    " LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID");

}  // namespace

const QString& TexteUnServiceUnCompte() {
    static const QString t = QStringLiteral("Toutes les lignes d'imputation d'une DAO doivent porter sur le même service et "
                                            "le même compte.");
    return t;
}

QString TypeDuGenre(int genre) {
    switch (genre) {
        case DaoMenue:
            return QStringLiteral("M");
        case DaoDiverse:
            return QStringLiteral("D");
        case DaoRegisseur:
            return QStringLiteral("R");
        default:
            return {};
    }
}

int GenreDuType(const QString& type) {
    const QString t = type.trimmed();
    if (t == QLatin1String("M")) return DaoMenue;
    if (t == QLatin1String("D")) return DaoDiverse;
    if (t == QLatin1String("R")) return DaoRegisseur;
    return 0;
}

QString ControlerEcranDAO(const TControleEcranDAO& e) {
    if (e.fournisseurDemande && e.fournisseurId < 0) return QStringLiteral("Vous devez choisir un fournisseur");
    if (e.totalLignes != e.montantDAO)
        return QStringLiteral("Le montant de la DAO doit être égal au total des lignes d'imputations");
    if (e.nbLignes == 0) return QStringLiteral("Il doit y avoir au moins une ligne d'imputation");
    if (e.referenceDemandee && e.reference.trimmed().isEmpty()) return QStringLiteral("Vous devez préciser une référence.");
    if (e.marche) {
        if (e.nbLignes == 0) return QStringLiteral("La liste des imputations est vide.");
        if (!e.compteAutoriseMarche)
            return QStringLiteral(
                "Vous ne pouvez pas saisir des affectations de marché sur un compte qui n'est pas un compte de marché.");
        if (e.suitEpcp && e.totalAffectation.rounded(e.nbDecimales) != e.montantDAO.rounded(e.nbDecimales))
            return QStringLiteral("Le total des affectations de marché est différent du montant de la dépense.");
    }
    return {};
}

bool PaireAutoriseeDAO(const QString& codeService, const QString& codeActivite, const QString& numeroCompte) {
    if (codeActivite.isEmpty() || numeroCompte.isEmpty()) return true;
    if (codeActivite.startsWith(QLatin1String("0CINT")) != numeroCompte.startsWith(QLatin1String("6588"))) return false;
    if (codeService.trimmed() == QLatin1String("SRH") && codeActivite.startsWith(QLatin1String("0DENR")) &&
        !numeroCompte.startsWith(QLatin1String("6011")))
        return false;
    return true;
}

void PreparerChoixDAO(TChoixImputations& choix, const QString& etablissementId, const TRestrictions& restrictions) {
    choix.utilisation = sDepense;
    choix.typeImputation = tiMulti;
    choix.afficheCompte = true;
    choix.etabId = etablissementId;
    choix.restrictionServiceId = restrictions.RestrictionServiceId();
    choix.restrictionDomaineId = restrictions.RestrictionDomaineId();
    choix.restrictionActiviteId = restrictions.RestrictionActiviteId();
    choix.OnServicesFilter = [](bool& accepte, const TServiceItem& s) {
        if (s.Code == QLatin1String("OPC")) accepte = false;
    };
}

TdmDAO::TdmDAO(TdmMain& dm, const SessionContext& session, TRestrictions restrictions)
    : qrGrilleVisu(&dm.MyConnection()),
      qrDAO(&dm.MyConnection()),
      qrListe(&dm.MyConnection()),
      qrInfosMarche(&dm.MyConnection()),
      dm_(dm),
      session_(session),
      restrictions_(std::move(restrictions)) {
    qrGrilleVisu.SetSQL(DefinirRequeteGrilleVisu(FiltreOrigine::Toutes, false, false));
    qrDAO.SetSQL(QStringLiteral("SELECT D.DAO_ID, D.RECEPTION_ID, D.TYPE, D.MONTANT, D.MONTANT_LIQUIDATION, D.NATURE, "
                                "D.REFERENCE, D.COMMENTAIRE, D.NB_PIECES, D.DATE_SAISIE, D.SERVCODE, D.COMPTE, "
                                "D.W_SERVICE_ID, D.W_COMPTE_ID, D.FOURNISSEUR_ID, D.MARCHE, D.VALIDITE, "
                                "R.CONFIRME, R.DATE_RECEPTION, F.RAISON_SOCIALE, SR.CODE AS CODESERVICE, "
                                "CR.NUMERO AS CODECOMPTE") +
                 kAttente + kChoix + QStringLiteral(" WHERE D.DAO_ID = :DAO_ID"));
    qrInfosMarche.SetSQL(QStringLiteral(
        "SELECT M.NOMENCLATURE_MARCHE_ID AS Nomenclature_Marche_id, M.EPCP, M.MONTANT AS Montant, "
        "N.RUBRIQUE_MARCHE_ID AS Rubrique_marche_id, N.PROCEDURE_ACHAT_ID AS Procedure_achat_id "
        "FROM DAO_SUR_MARCHE M LEFT JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = M.NOMENCLATURE_MARCHE_ID "
        "WHERE M.DAO_ID = :DAO_ID ORDER BY N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID, M.EPCP"));
}

TdmDAO::~TdmDAO() { qrGrilleVisu.Close(); }

void TdmDAO::log(char niveau, const QString& texte, const QString& detail) { dm_.Log(niveau, texte, detail); }

QString TdmDAO::DefinirRequeteGrilleVisu(FiltreOrigine filtre, bool rejeteesSeules, bool detaillee) {
    QString filtres = filtreOrigine(filtre);
    if (rejeteesSeules) filtres += QStringLiteral(" AND D.VALIDITE = 'R'");
    const QString sans =
        QStringLiteral("SELECT ") +
        colonnesListe(detaillee, QStringLiteral("D.SERVCODE"), QStringLiteral("D.COMPTE"),
                      QStringLiteral("NULL"), QStringLiteral("NULL"),
                      QStringLiteral("D.MONTANT"), 0) +
        kAttente + kAttenteWhere + filtres +
        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM DAO_IMPUTATIONS DI WHERE DI.DAO_ID = D.DAO_ID)");
    QString avec;
    if (!detaillee) {
        avec = QStringLiteral("SELECT ") +
               colonnesListe(false, QStringLiteral("SR.CODE"), QStringLiteral("CR.NUMERO"), QStringLiteral("'-1'"),
                             QStringLiteral("'-1'"), QStringLiteral("D.MONTANT"), 1) +
               kAttente + kChoix + kAttenteWhere + filtres +
               QStringLiteral(" AND EXISTS (SELECT 1 FROM DAO_IMPUTATIONS DI WHERE DI.DAO_ID = D.DAO_ID)");
    } else {
        // Two rows of one DAO on the same budget line show as one, with their sum.
        avec = QStringLiteral("SELECT ") +
               colonnesListe(true, QStringLiteral("MIN(SR.CODE)"), QStringLiteral("MIN(CR.NUMERO)"),
                             QStringLiteral("MIN(DO.CODE)"), QStringLiteral("MIN(A.CODE)"),
                             QStringLiteral("SUM(DI.MONTANT)"), 1) +
               kAttente + QStringLiteral(" JOIN DAO_IMPUTATIONS DI ON DI.DAO_ID = D.DAO_ID") +
               QStringLiteral(" JOIN IMPUTATIONS I ON I.IMPUTATION_ID = DI.IMPUTATION_ID"
                              " LEFT JOIN DOMAINES DO ON DO.DOMAINE_ID = I.DOMAINE_ID"
                              " LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID") +
               kChoix + kAttenteWhere + filtres +
               QStringLiteral(" GROUP BY D.DAO_ID, DI.IMPUTATION_ID, D.W_COMPTE_ID, D.W_SERVICE_ID, F.RAISON_SOCIALE, "
                              "D.TYPE, D.VALIDITE, D.DATE_SAISIE, D.MARCHE, D.NATURE, D.COMMENTAIRE, D.REFERENCE, "
                              "D.NB_PIECES");
    }
    return QStringLiteral("SELECT * FROM (") + sans + QStringLiteral(" UNION ALL ") + avec +
           QStringLiteral(") L ORDER BY DAO_ID, CODEDOMAINE, CODEACTIVITE");
}

void TdmDAO::DefinirRequeteListe(int choix, FiltreOrigine filtre) {
    qrListe.Close();
    if (choix == ImpressionMarches) {
        qrListe.SetSQL(
            QStringLiteral("SELECT D.DAO_ID, D.COMPTE, D.SERVCODE, SR.CODE AS CODESERVICE, CR.NUMERO AS CODECOMPTE, "
                           "D.MONTANT AS MONTANTTOTAL, D.DATE_SAISIE, D.NATURE, F.RAISON_SOCIALE, RM.CODE, RM.LIBELLE, "
                           "P.LIBELLE_ABREGE, M.EPCP, M.MONTANT AS MONTANTMARCHE") +
            kAttente + kChoix +
            QStringLiteral(" JOIN DAO_SUR_MARCHE M ON M.DAO_ID = D.DAO_ID"
                           " JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = M.NOMENCLATURE_MARCHE_ID"
                           " LEFT JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID"
                           " LEFT JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID") +
            kAttenteWhere + filtreOrigine(filtre) +
            QStringLiteral(" AND D.W_SERVICE_ID <> -1 AND D.W_COMPTE_ID <> -1 ORDER BY D.DAO_ID, RM.CODE"));
    } else {
        qrListe.SetSQL(DefinirRequeteGrilleVisu(filtre, choix == ImpressionRejets, true));
    }
}

void TdmDAO::OuvrirListeImpression() {
    dm_.LectureCoherente([&] {
        qrListe.Close();
        db::Bind(qrListe, {{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}});
        qrListe.Open();
    });
}

void TdmDAO::OuvrirListe(FiltreOrigine filtre) {
    const int courant = GetCurrentDAO();
    qrGrilleVisu.Close();
    qrGrilleVisu.SetSQL(DefinirRequeteGrilleVisu(filtre, false, false));
    dm_.RafraichirInstantane();
    db::Bind(qrGrilleVisu, {{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}});
    qrGrilleVisuAfterOpen();
    qrGrilleVisu.Open();
    if (courant >= 0) SetCurrentDAO(courant);
}

QString TdmDAO::OrigineGetText(const QString& type) {
    const QString t = type.trimmed();
    if (t == QLatin1String("M")) return QStringLiteral("Menue");
    if (t == QLatin1String("D")) return QStringLiteral("Diverse");
    if (t == QLatin1String("R")) return QStringLiteral("Régisseur");
    return QStringLiteral("????");
}

QString TdmDAO::ValiditeGetText(const QString& validite) {
    if (validite == QLatin1String("I")) return QStringLiteral("A Modifier");
    if (validite == QLatin1String("R")) return QStringLiteral("Rejetée");
    if (validite == QLatin1String(" ") || validite.isEmpty()) return QStringLiteral("OK");
    return QStringLiteral("????");
}

void TdmDAO::qrGrilleVisuAfterOpen() {
    db::Query* q = &qrGrilleVisu;
    q->SetDisplayHandler(QStringLiteral("CODESERVICE"), [q](const db::Field& f) {
        return f.AsString() + QStringLiteral(" - ") + q->FieldByName(QStringLiteral("CODECOMPTE")).AsString();
    });
    q->SetDisplayHandler(QStringLiteral("MONTANT"),
                         [](const db::Field& f) { return MainQueries::ChampMontantGetText(f); });
    q->SetDisplayHandler(QStringLiteral("TYPE"), [](const db::Field& f) { return OrigineGetText(f.AsString()); });
    q->SetDisplayHandler(QStringLiteral("VALIDITE"), [](const db::Field& f) {
        // The server may give the one blank back trimmed.
        return ValiditeGetText(f.IsNull() ? QStringLiteral(" ") : f.AsString());
    });
}

int TdmDAO::GetCurrentDAO() const {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return -1;
    return const_cast<db::Query&>(qrGrilleVisu).FieldByName(QStringLiteral("DAO_ID")).AsInteger();
}

bool TdmDAO::SetCurrentDAO(int daoId) {
    if (!qrGrilleVisu.Active()) return false;
    return qrGrilleVisu.Locate(QStringLiteral("DAO_ID"), daoId);
}

TLigneListeDAO TdmDAO::LigneCourante() const {
    TLigneListeDAO l;
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return l;
    auto& q = const_cast<db::Query&>(qrGrilleVisu);
    l.daoId = q.FieldByName(QStringLiteral("DAO_ID")).AsInteger();
    l.type = q.FieldByName(QStringLiteral("TYPE")).AsString();
    l.wServiceId = q.FieldByName(QStringLiteral("W_SERVICE_ID")).AsInteger();
    l.wCompteId = q.FieldByName(QStringLiteral("W_COMPTE_ID")).AsInteger();
    l.raisonSociale = q.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString();
    l.validite = q.FieldByName(QStringLiteral("VALIDITE")).AsString();
    l.marche = q.FieldByName(QStringLiteral("MARCHE")).AsString();
    return l;
}

bool TdmDAO::SuivantNonRejete() {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return false;
    for (;;) {
        const int avant = qrGrilleVisu.RecNo();
        qrGrilleVisu.Next();
        if (qrGrilleVisu.RecNo() == avant) return false;
        if (qrGrilleVisu.FieldByName(QStringLiteral("VALIDITE")).AsString() != QLatin1String("R")) return true;
    }
}

void TdmDAO::OuvrirDAO(int daoId) {
    dm_.RafraichirInstantane();
    // Before the reads the window shows: a change in between is refused at the save, never missed.
    const db::NamedValues cle{{QStringLiteral("D"), daoId}};
    empreinte_.Charger(c(), {{QStringLiteral("SELECT * FROM DAO WHERE DAO_ID = :D"), cle},
                             {QStringLiteral("SELECT * FROM DAO_IMPUTATIONS WHERE DAO_ID = :D ORDER BY DAO_IMPUTATION_ID"), cle},
                             {QStringLiteral("SELECT * FROM DAO_SUR_MARCHE WHERE DAO_ID = :D ORDER BY NOMENCLATURE_MARCHE_ID, EPCP"),
                              cle}});
    empreinteId_ = daoId;
    qrDAO.Close();
    db::Bind(qrDAO, {{QStringLiteral("DAO_ID"), daoId}});
    qrDAO.Open();
}

int TdmDAO::ComparerDAO(const TLigneListeDAO& ligne) {
    if (!qrDAO.Active() || qrDAO.IsEmpty()) return DaoSupprimee;
    if (qrDAO.FieldByName(QStringLiteral("CONFIRME")).AsString() == QLatin1String("O")) return DaoValidee;
    if (ligne.type.trimmed() != QLatin1String("R") &&
        qrDAO.FieldByName(QStringLiteral("W_SERVICE_ID")).AsInteger() != ligne.wServiceId)
        return DaoModifiee;
    if (qrDAO.FieldByName(QStringLiteral("W_COMPTE_ID")).AsInteger() != ligne.wCompteId) return DaoModifiee;
    if (qrDAO.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString().trimmed() != ligne.raisonSociale.trimmed())
        return DaoModifiee;
    return DaoIdentique;
}

void TdmDAO::verifierAttente(int daoId) {
    auto q = db::OpenStatement(c(),
                               QStringLiteral("SELECT R.CONFIRME FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = "
                                              "D.RECEPTION_ID WHERE D.DAO_ID = :DAO_ID LOCK IN SHARE MODE"),
                               {{QStringLiteral("DAO_ID"), daoId}});
    if (q->IsEmpty()) throw EDBRemonter(QStringLiteral("La Dépense a été supprimée par un autre utilisateur"));
    if (q->Fields(0).AsString() == QLatin1String("O"))
        throw EDBRemonter(QStringLiteral("La Dépense a été validée par un autre utilisateur"));
}

void TdmDAO::RelireDAO(int daoId) {
    // A locking read: it sees what another user committed (a validation, a rejection) and keeps the
    // reception from being confirmed under this save.
    auto q = db::OpenStatement(c(),
                               QStringLiteral("SELECT R.CONFIRME, D.VALIDITE FROM DAO D JOIN RECEPTIONS R "
                                              "ON R.RECEPTION_ID = D.RECEPTION_ID WHERE D.DAO_ID = :DAO_ID "
                                              "LOCK IN SHARE MODE"),
                               {{QStringLiteral("DAO_ID"), daoId}});
    if (q->IsEmpty()) throw EDBRemonter(QStringLiteral("La Dépense a été supprimée par un autre utilisateur"));
    if (q->FieldByName(QStringLiteral("CONFIRME")).AsString() == QLatin1String("O"))
        throw EDBRemonter(QStringLiteral("La Dépense a été validée par un autre utilisateur"));
    if (q->FieldByName(QStringLiteral("VALIDITE")).AsString() == QLatin1String("R"))
        throw EDBRemonter(QStringLiteral("La Dépense a été rejetée par un autre utilisateur"));
}

std::int64_t TdmDAO::executer(const QString& sql, const db::NamedValues& valeurs, const QString& texteLog,
                              const QString& remonter) {
    try {
        return db::Run(c(), sql, valeurs);
    } catch (const db::DbDuplicateKey& e) {
        log('I', QStringLiteral("PILVO : ") + texteLog,
            QString::fromUtf8(e.what()) + QStringLiteral("(TdmDAO.ExecuteQrAction"));
        throw EDBRemonter(remonter);
    } catch (const db::DbConflict& e) {
        log('I', QStringLiteral("PILVO : ") + texteLog,
            QString::fromUtf8(e.what()) + QStringLiteral("(TdmDAO.ExecuteQrAction"));
        throw EDBRetenter(texteMajImpossible());
    } catch (const db::DbError& e) {
        log('I', QStringLiteral("PILVO : ") + texteLog,
            QString::fromUtf8(e.what()) + QStringLiteral("(TdmDAO.ExecuteQrAction"));
        throw;
    }
}

namespace {

// The steps that log their own failures: a lock wait retries, anything else passes unchanged.
template <class F>
auto etape(TdmMain& dm, const QString& texte, const QString& methode, F&& f) {
    try {
        return f();
    } catch (const db::DbError& e) {
        dm.Log('I', QStringLiteral("PILVO : ") + texte, QString::fromUtf8(e.what()) + methode);
        if (dynamic_cast<const db::DbConflict*>(&e)) throw EDBRetenter(texteMajImpossible());
        throw;
    }
}

}  // namespace

void TdmDAO::updateDAO(const TDAO_Info& info, int genre) {
    QString sql;
    db::NamedValues v{{QStringLiteral("DAO_ID"), info.daoId},
                      {QStringLiteral("W_COMPTE_ID"), info.wCompteId},
                      {QStringLiteral("W_SERVICE_ID"), info.wServiceId},
                      {QStringLiteral("MARCHE"), info.marche}};
    switch (genre) {
        case DaoMenue:
            sql = QStringLiteral("UPDATE DAO SET VALIDITE = ' ', MARCHE = :MARCHE, W_COMPTE_ID = :W_COMPTE_ID, "
                                 "W_SERVICE_ID = :W_SERVICE_ID WHERE DAO_ID = :DAO_ID");
            break;
        case DaoDiverse:
            sql = QStringLiteral("UPDATE DAO SET FOURNISSEUR_ID = :FOURNISSEUR_ID, MONTANT_LIQUIDATION = :MONTANT, "
                                 "REFERENCE = :REFERENCE, COMMENTAIRE = :COMMENTAIRE, NB_PIECES = :NB_PIECES, "
                                 "VALIDITE = ' ', W_COMPTE_ID = :W_COMPTE_ID, W_SERVICE_ID = :W_SERVICE_ID, "
                                 "MARCHE = :MARCHE WHERE DAO_ID = :DAO_ID");
            v.push_back({QStringLiteral("FOURNISSEUR_ID"),
                         info.fournisseurId < 0 ? db::Value() : db::Value(static_cast<long long>(info.fournisseurId))});
            v.push_back({QStringLiteral("REFERENCE"), info.reference});
            break;
        case DaoRegisseur:
            sql = QStringLiteral("UPDATE DAO SET MONTANT_LIQUIDATION = :MONTANT, COMMENTAIRE = :COMMENTAIRE, "
                                 "NB_PIECES = :NB_PIECES, VALIDITE = ' ', W_COMPTE_ID = :W_COMPTE_ID, "
                                 "W_SERVICE_ID = :W_SERVICE_ID, MARCHE = :MARCHE WHERE DAO_ID = :DAO_ID");
            break;
        default:
            // The receptions write no other type: such a row is not saved.
            throw EDBRemonter(QStringLiteral("Type de dépense inconnu"));
    }
    if (genre != DaoMenue) {
        v.push_back({QStringLiteral("MONTANT"), info.montantLiquidation});
        v.push_back({QStringLiteral("COMMENTAIRE"), info.commentaire});
        v.push_back({QStringLiteral("NB_PIECES"), info.nbPieces});
    }
    etape(dm_, QStringLiteral("Erreur à la modification d'une imputation de dao régisseur"),
          QStringLiteral("(TdmDAO.Update_DAO)"), [&] { return db::Run(c(), sql, v); });
}

void TdmDAO::supprDaoImputations(int daoId) {
    etape(dm_, QStringLiteral("Erreur à la suppression d'une imputation de dao régisseur"),
          QStringLiteral("(TdmDAO.SupprDaoImputations)"), [&] {
              return db::Run(c(), QStringLiteral("DELETE FROM DAO_IMPUTATIONS WHERE DAO_ID = :DAO_ID"),
                             {{QStringLiteral("DAO_ID"), daoId}});
          });
}

void TdmDAO::insertInDaoImputations(const TDAO_Info& info, int index) {
    const TUneLigneImputation& l = info.lignes->GetLigne(index);
    etape(dm_, QStringLiteral("Erreur à la création d'une imputation de dao régisseur"),
          QStringLiteral("(TdmDAO.InsertInDAO_IMPUTATIONS)"), [&] {
              int imputationId = -1;
              RechercheImputation(dm_, info.wServiceId, l.DomaineId(), l.ActiviteId(), info.wCompteId, true,
                                  imputationId);
              return db::Run(c(),
                             QStringLiteral("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, "
                                            "MONTANT) VALUES (:ID, :DAO_ID, :IMPUTATION_ID, :MONTANT)"),
                             {{QStringLiteral("ID"), static_cast<long long>(dm_.GetNewId())},
                              {QStringLiteral("DAO_ID"), info.daoId},
                              {QStringLiteral("IMPUTATION_ID"), imputationId},
                              {QStringLiteral("MONTANT"), l.Montant()}});
          });
}

void TdmDAO::OuvrirInfosMarche(int daoId) {
    qrInfosMarche.Close();
    db::Bind(qrInfosMarche, {{QStringLiteral("DAO_ID"), daoId}});
    qrInfosMarche.Open();
}

void TdmDAO::DecrementerCumulsMarche(int daoId) {
    TInstanceAffectationMarche marche(dm_, session_);
    OuvrirInfosMarche(daoId);
    try {
        for (qrInfosMarche.First(); !qrInfosMarche.Eof(); qrInfosMarche.Next()) {
            marche->DecrementerCumul(
                qrInfosMarche.FieldByName(QStringLiteral("Nomenclature_Marche_id")).AsInteger(),
                ColonneCumul(CumulMarche::Liquide, qrInfosMarche.FieldByName(QStringLiteral("EPCP")).AsString()),
                qrInfosMarche.FieldByName(QStringLiteral("Montant")).AsCurrency());
        }
    } catch (const db::DbConflict&) {
        throw EDBRetenter(texteMajImpossible());
    }
}

void TdmDAO::IncrementerCumulsMarche(int daoId) {
    TInstanceAffectationMarche marche(dm_, session_);
    OuvrirInfosMarche(daoId);
    try {
        for (qrInfosMarche.First(); !qrInfosMarche.Eof(); qrInfosMarche.Next()) {
            marche->IncrementerCumul(
                qrInfosMarche.FieldByName(QStringLiteral("Rubrique_marche_id")).AsInteger(),
                qrInfosMarche.FieldByName(QStringLiteral("Procedure_achat_id")).AsInteger(),
                ColonneCumul(CumulMarche::Liquide, qrInfosMarche.FieldByName(QStringLiteral("EPCP")).AsString()),
                qrInfosMarche.FieldByName(QStringLiteral("Montant")).AsCurrency());
        }
    } catch (const db::DbConflict&) {
        throw EDBRetenter(texteMajImpossible());
    }
}

void TdmDAO::supprimerDaoSurMarche(int daoId) {
    DecrementerCumulsMarche(daoId);
    executer(QStringLiteral("DELETE FROM DAO_SUR_MARCHE WHERE DAO_ID = :DAO_ID"), {{QStringLiteral("DAO_ID"), daoId}},
             QStringLiteral("Erreur à la suppression d'une DAO sur marché"),
             QStringLiteral("Erreur à la suppression d'une DAO sur marché"));
}

void TdmDAO::insererDaoSurMarche(const TDAO_Info& info) {
    if (!info.affectation) return;
    TInstanceAffectationMarche marche(dm_, session_);
    for (int i = 0; i < info.affectation->Count(); ++i) {
        const auto& l = info.affectation->Item<TLigneAffectationMarche>(i);
        std::int64_t nomenclature = -1;
        try {
            nomenclature = marche->IncrementerCumul(l.RubriqueMarcheId(), l.ProcedureAchatId(),
                                                    ColonneCumul(CumulMarche::Liquide, l.EPCP()), l.Montant());
        } catch (const db::DbConflict&) {
            throw EDBRetenter(texteMajImpossible());
        } catch (const db::DbDuplicateKey&) {
            throw EDBRetenter(texteMajImpossible());
        }
        if (nomenclature < 0) throw EDBRemonter(QStringLiteral("Mise à jour des cumuls EPCP impossible"));
        // Two lines on one entry and flag are one row of the split.
        try {
            db::Run(c(),
                    QStringLiteral("INSERT INTO DAO_SUR_MARCHE (DAO_ID, NOMENCLATURE_MARCHE_ID, MONTANT, EPCP) "
                                   "VALUES (:DAO_ID, :N, :MONTANT, :EPCP) ON DUPLICATE KEY UPDATE MONTANT = MONTANT + "
                                   "VALUES(MONTANT)"),
                    {{QStringLiteral("DAO_ID"), info.daoId},
                     {QStringLiteral("N"), static_cast<long long>(nomenclature)},
                     {QStringLiteral("MONTANT"), l.Montant()},
                     {QStringLiteral("EPCP"), l.EPCP() == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("N")}});
        } catch (const db::DbConflict&) {
            throw EDBRetenter(texteMajImpossible());
        } catch (const db::DbError& e) {
            log('W', QStringLiteral("PILVO : Erreur à la création d'une liquidation sur marché"),
                QString::fromUtf8(e.what()) + QStringLiteral("(TdmDAO.ExecuteQuery"));
            throw EDBRemonter(QStringLiteral("Erreur à la création d'une liquidation sur marché"));
        }
    }
}

void TdmDAO::EnregistrerDAO(const TDAO_Info& info0, int genre) {
    RelireDAO(info0.daoId);
    // A DAO the window did not load has nothing to compare: refused as a change by another user is.
    EmpreinteEnregistrement::VerifierModification(c(), info0.daoId == empreinteId_ ? &empreinte_ : nullptr,
                                                  TexteSauvegardeImpossible());
    TDAO_Info info = info0;
    const bool aLignes = info.lignes && info.lignes->Count() > 0;
    if (!aLignes) {
        info.wCompteId = -1;
        info.wServiceId = -1;
    } else {
        const TUneLigneImputation& premiere = info.lignes->GetLigne(0);
        // The DAO's lines share its service and account and differ only by domain and activity: a
        // line of another service or account would be charged to a line of the first one's.
        for (int i = 1; i < info.lignes->Count(); ++i) {
            const TUneLigneImputation& l = info.lignes->GetLigne(i);
            if (l.ServiceId() != premiere.ServiceId() || l.compteId != premiere.compteId)
                throw EDBRemonter(TexteUnServiceUnCompte());
        }
        info.wCompteId = RechercheCompte(dm_, session_.etablissementId, premiere.compteId);
        info.wServiceId = premiere.ServiceId();
    }
    updateDAO(info, genre);
    supprDaoImputations(info.daoId);
    if (aLignes)
        for (int i = 0; i < info.lignes->Count(); ++i) insertInDaoImputations(info, i);
    supprimerDaoSurMarche(info.daoId);
    if (info.marche == QLatin1String("O")) insererDaoSurMarche(info);
    if (info.daoId == empreinteId_) apres_ = empreinte_.Relire(c());
}

namespace {
// A refusal of the check run at each attempt: it has shown its own message.
class ERefusControleDAO : public EDBMAJImpossible {
  public:
    ERefusControleDAO() : EDBMAJImpossible(QString()) {}
};
}  // namespace

ResultatSauvegarde TdmDAO::Enregistrer(const TDAO_Info& info, int genre, const std::function<bool()>& controle) {
    const ResultatSauvegarde r = SauverAvecReprises<EDBRetenter>(
        dm_, kTentatives,
        [&] {
            if (controle && !controle()) throw ERefusControleDAO();
            EnregistrerDAO(info, genre);
        },
        [&](const QString& t) { log('E', t, QStringLiteral("TdmDAO.EnregistrerDAO")); });
    if (r.issue == IssueSauvegarde::Sauvee && info.daoId == empreinteId_) empreinte_.Adopter(apres_);
    return r;
}

void TdmDAO::Rejeter(int daoId) {
    const bool marche = db::ScalarString(c(), QStringLiteral("SELECT MARCHE FROM DAO WHERE DAO_ID = :D"),
                                         {{QStringLiteral("D"), daoId}}) == QLatin1String("O");
    // Only a DAO not yet rejected leaves the totals: rejecting twice must not take its split off twice.
    const auto n = executer(QStringLiteral("UPDATE DAO SET VALIDITE = 'R' WHERE DAO_ID = :DAO_ID AND VALIDITE <> 'R'"),
                            {{QStringLiteral("DAO_ID"), daoId}}, QStringLiteral("Erreur au rejet d'une dépense régisseur"),
                            QStringLiteral("Erreur au rejet d'une dépense régisseur"));
    if (n > 0 && marche) DecrementerCumulsMarche(daoId);
}

void TdmDAO::Rappeler(int daoId) {
    const bool marche = db::ScalarString(c(), QStringLiteral("SELECT MARCHE FROM DAO WHERE DAO_ID = :D"),
                                         {{QStringLiteral("D"), daoId}}) == QLatin1String("O");
    const bool aLignes = db::Exists(c(), QStringLiteral("SELECT 1 FROM DAO_IMPUTATIONS WHERE DAO_ID = :D"),
                                    {{QStringLiteral("D"), daoId}});
    // Only a rejected DAO comes back, and its split is counted again once.
    const auto n = executer(QStringLiteral("UPDATE DAO SET VALIDITE = :V WHERE DAO_ID = :DAO_ID AND VALIDITE = 'R'"),
                            {{QStringLiteral("V"), aLignes ? QStringLiteral(" ") : QStringLiteral("I")},
                             {QStringLiteral("DAO_ID"), daoId}},
                            QStringLiteral("Erreur au rappel d'une dépense régisseur"),
                            QStringLiteral("Erreur au rappel d'une dépense régisseur"));
    if (n > 0 && marche) IncrementerCumulsMarche(daoId);
}

ResultatDAO TdmDAO::RejeterRappeler(int daoId, bool rejetee) {
    ResultatDAO r;
    for (int tentative = 0; tentative < kTentatives && !r.fait; ++tentative) {
        TransactionGuard t(dm_);
        try {
            // A DAO validated meanwhile is neither rejected nor recalled.
            verifierAttente(daoId);
            if (!rejetee)
                Rejeter(daoId);
            else
                Rappeler(daoId);
            dm_.CommitTransEx(EDBRetenter(EConcurrence::Texte()));
            r.fait = true;
        } catch (const EDBRetenter&) {
            // rolled back by the guard; next attempt
        } catch (const EDBRemonter& e) {
            return {false, e.Message()};
        }
    }
    if (!r.fait)
        r.message = QStringLiteral(
            "Action Rejeter/Rappeler impossible pour l'instant. Veuillez re-essayer ultérieurement. ");
    return r;
}

bool TdmDAO::ToutesDAOCorrectes() {
    return !db::Exists(c(),
                       QStringLiteral("SELECT 1 FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
                                      "WHERE R.ETABLISSEMENT_ID = :E AND D.VALIDITE NOT IN (' ', 'R') LIMIT 1"),
                       {{QStringLiteral("E"), session_.etablissementId}});
}

bool TdmDAO::ExisteRejets() {
    return db::Exists(c(),
                      QStringLiteral("SELECT 1 FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
                                     "WHERE R.ETABLISSEMENT_ID = :E AND R.CONFIRME = 'N' AND D.VALIDITE = 'R' LIMIT 1"),
                      {{QStringLiteral("E"), session_.etablissementId}});
}

bool TdmDAO::IsDAOenAttente() {
    return db::Exists(c(),
                      QStringLiteral("SELECT 1 FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
                                     "WHERE R.ETABLISSEMENT_ID = :E AND R.CONFIRME = 'N' LIMIT 1"),
                      {{QStringLiteral("E"), session_.etablissementId}});
}

int TdmDAO::NumeroBordereauMenue() {
    return static_cast<int>(db::ScalarInteger(c(),
                                              QStringLiteral("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ORIGINE = 'MN' "
                                                             "AND ETABLISSEMENT_ID = :E"),
                                              {{QStringLiteral("E"), session_.etablissementId}})) +
           1;
}

Currency TdmDAO::Disponible(int serviceId, int domaineId, int activiteId) {
    return db::ScalarCurrency(
        c(),
        QStringLiteral("SELECT SUM(BUDGETISE) - SUM(CHARGES_BRUTES) - SUM(ENGAGEMENTS_EN_COURS) - "
                       "SUM(LIQUIDATIONS_EN_COURS) + SUM(REVERSEMENTS) FROM IMPUTATIONS WHERE SERVICE_ID = :S AND "
                       "DOMAINE_ID = :D AND ACTIVITE_ID = :A"),
        {{QStringLiteral("S"), serviceId}, {QStringLiteral("D"), domaineId}, {QStringLiteral("A"), activiteId}});
}

void TdmDAO::RemplirListeImputations(TImputationList& lignes, int daoId) {
    try {
        if (daoId < 0) daoId = GetCurrentDAO();
        auto q = db::OpenStatement(
            c(),
            QStringLiteral("SELECT I.SERVICE_ID, SR.CODE AS CODE_SERVICE, I.DOMAINE_ID, DO.CODE AS CODE_DOMAINE, "
                           "I.ACTIVITE_ID, A.CODE AS CODE_ACTIVITE, C.COMPTE_REFERENCE_ID, CR.NUMERO, DI.MONTANT, "
                           "DI.IMPUTATION_ID FROM DAO_IMPUTATIONS DI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
                           "DI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
                           "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN DOMAINES DO ON DO.DOMAINE_ID "
                           "= I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES C "
                           "ON C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                           "C.COMPTE_REFERENCE_ID WHERE DI.DAO_ID = :D ORDER BY DI.DAO_IMPUTATION_ID"),
            {{QStringLiteral("D"), daoId}});
        if (q->IsEmpty()) {
            auto d = db::OpenStatement(c(), QStringLiteral("SELECT SERVCODE, COMPTE FROM DAO WHERE DAO_ID = :D"),
                                       {{QStringLiteral("D"), daoId}});
            if (!d->IsEmpty()) {
                lignes.servicePreselectionneId =
                    RechercheService(dm_, session_.etablissementId, d->FieldByName(QStringLiteral("SERVCODE")).AsString());
                lignes.comptePreselectionneId =
                    RechercheCompteReference(dm_, d->FieldByName(QStringLiteral("COMPTE")).AsString());
                lignes.codeComptePreselectionne = d->FieldByName(QStringLiteral("COMPTE")).AsString();
            }
            return;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            TUneLigneImputation& l = lignes.AddLigne();
            l.SetServiceId(q->FieldByName(QStringLiteral("SERVICE_ID")).AsInteger());
            l.codeService = q->FieldByName(QStringLiteral("CODE_SERVICE")).AsString();
            l.SetDomaineId(q->FieldByName(QStringLiteral("DOMAINE_ID")).AsInteger());
            l.codeDomaine = q->FieldByName(QStringLiteral("CODE_DOMAINE")).AsString();
            l.SetActiviteId(q->FieldByName(QStringLiteral("ACTIVITE_ID")).AsInteger());
            l.codeActivite = q->FieldByName(QStringLiteral("CODE_ACTIVITE")).AsString();
            l.compteId = q->FieldByName(QStringLiteral("COMPTE_REFERENCE_ID")).AsInteger();
            l.codeCompte = q->FieldByName(QStringLiteral("NUMERO")).AsString();
            l.SetMontant(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            l.SetImputationId(q->FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger());
            l.documentId = daoId;
            l.SetDisponible(Disponible(l.ServiceId(), l.DomaineId(), l.ActiviteId()));
            lignes.servicePreselectionneId = l.ServiceId();
            lignes.comptePreselectionneId = l.compteId;
            lignes.codeComptePreselectionne = l.codeCompte;
        }
    } catch (const std::exception& e) {
        log('I', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()), QStringLiteral("TdmDAO.RemplirListeImputations "));
    }
}

std::unique_ptr<db::Query> TdmDAO::ServicesAutorises() {
    auto q = db::NewStatement(
        c(), QStringLiteral("SELECT DISTINCT SV.SERVICE_ID, SV.CODE, SV.LIBELLE FROM SERVICE_RESTRICTION SV "
                            "WHERE SV.ETABLISSEMENT_ID = :E AND SV.RESTRICTION_SERVICE_ID = :RS AND SV.UTILISATION = 'D' "
                            "AND SV.CODE <> 'OPC' AND EXISTS (SELECT 1 FROM IMPUTATIONS I WHERE I.SERVICE_ID = "
                            "SV.SERVICE_ID AND I.VALIDE = 'O') ORDER BY SV.CODE"),
        {{QStringLiteral("E"), session_.etablissementId},
         {QStringLiteral("RS"), restrictions_.RestrictionServiceId()}});
    q->Open();
    return q;
}

std::unique_ptr<db::Query> TdmDAO::DomainesAutorises() {
    auto q = db::NewStatement(
        c(), QStringLiteral("SELECT DISTINCT DR.DOMAINE_ID, DR.CODE, DR.LIBELLE FROM DOMAINE_RESTRICTION DR "
                            "WHERE DR.ETABLISSEMENT_ID = :E AND DR.RESTRICTION_DOMAINE_ID = :RD AND EXISTS (SELECT 1 "
                            "FROM IMPUTATIONS I WHERE I.DOMAINE_ID = DR.DOMAINE_ID AND I.VALIDE = 'O') ORDER BY DR.CODE"),
        {{QStringLiteral("E"), session_.etablissementId},
         {QStringLiteral("RD"), restrictions_.RestrictionDomaineId()}});
    q->Open();
    return q;
}

std::unique_ptr<db::Query> TdmDAO::ActivitesAutorisees(int serviceId, int domaineId) {
    // The user's own activity restriction (not every activity): what he may not see he may not charge.
    auto q = db::NewStatement(
        c(), QStringLiteral("SELECT DISTINCT AR.ACTIVITE_ID, AR.CODE, AR.LIBELLE FROM ACTIVITE_RESTRICTION AR "
                            "WHERE AR.ETABLISSEMENT_ID = :E AND AR.RESTRICTION_ACTIVITE_ID = :RA AND EXISTS (SELECT 1 "
                            "FROM IMPUTATIONS I WHERE I.ACTIVITE_ID = AR.ACTIVITE_ID AND I.SERVICE_ID = :S AND "
                            "I.DOMAINE_ID = :D AND I.VALIDE = 'O') ORDER BY AR.CODE"),
        {{QStringLiteral("E"), session_.etablissementId},
         {QStringLiteral("RA"), restrictions_.RestrictionActiviteId()},
         {QStringLiteral("S"), serviceId},
         {QStringLiteral("D"), domaineId}});
    q->Open();
    return q;
}

namespace {

QString listeEntiers(const std::vector<int>& ids) {
    if (ids.empty()) return QStringLiteral("NULL");
    QStringList l;
    l.reserve(static_cast<int>(ids.size()));
    for (int id : ids) l << QString::number(id);
    return l.join(QLatin1Char(','));
}

}  // namespace

void TdmDAO::LireReceptions() {
    receptions_.clear();
    daos_.clear();
    // The receptions as this transaction sees them, then their rows locked by key: only those rows,
    // so another user may record a new reception meanwhile (it stays waiting). A row another
    // validation confirmed since asks for another attempt on a fresh snapshot.
    auto q = db::OpenStatement(c(),
                               QStringLiteral("SELECT RECEPTION_ID FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND "
                                              "ORIGINE IN ('AO', 'RG') AND CONFIRME = 'N' ORDER BY RECEPTION_ID"),
                               {{QStringLiteral("E"), session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) receptions_.push_back(q->Fields(0).AsInteger());
    if (receptions_.empty()) return;
    try {
        auto v = db::OpenStatement(c(), QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS FORCE INDEX (PRIMARY) WHERE RECEPTION_ID IN (") +
                                            listeEntiers(receptions_) + QStringLiteral(") AND CONFIRME = 'N' FOR UPDATE"));
        if (v->Fields(0).AsInteger() != static_cast<int>(receptions_.size())) throw EDBRetenter(texteMajImpossible());
    } catch (const db::DbConflict&) {
        throw EDBRemonter(QStringLiteral("Un autre utilisateur effectue la même validation"));
    }
    // The DAOs of those receptions arrived with them: the snapshot holds them all.
    auto d = db::OpenStatement(c(), QStringLiteral("SELECT DAO_ID FROM DAO WHERE RECEPTION_ID IN (") +
                                        listeEntiers(receptions_) + QStringLiteral(") ORDER BY DAO_ID"));
    for (d->First(); !d->Eof(); d->Next()) daos_.push_back(d->Fields(0).AsInteger());
}

QString TdmDAO::ConditionReceptions(const QString& colonne) const {
    return colonne + QStringLiteral(" IN (") + listeEntiers(receptions_) + QLatin1Char(')');
}

QString TdmDAO::ConditionDAO(const QString& colonne) const {
    return colonne + QStringLiteral(" IN (") + listeEntiers(daos_) + QLatin1Char(')');
}

void TdmDAO::ConfirmerReceptions() {
    if (receptions_.empty()) return;
    try {
        executer(QStringLiteral("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE ") +
                     ConditionReceptions(QStringLiteral("RECEPTION_ID")),
                 {}, QStringLiteral("Erreur au marquage de la réception"),
                 QStringLiteral("Erreur au marquage de la réception"));
    } catch (const EDBRetenter&) {
        throw EDBRemonter(QStringLiteral("Un autre utilisateur effectue la même validation"));
    }
}

}  // namespace qor::pilvo::dao
