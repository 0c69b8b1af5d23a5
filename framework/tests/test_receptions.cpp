// Receiving a set: finding its one zip, the identity checks against the establishment, the exercise
// and the RECEPTIONS register, the reception stored in one transaction whose flag reaches the
// transfer folder only after the commit, two users receiving one set, and Ledrin's numbering of the
// sets it sends.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <thread>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"

using namespace qor;

namespace {

const QString kEtab = QStringLiteral("0759901T");
const QStringList kFichiers = {QStringLiteral("NUMERO.DBF"), QStringLiteral("TRECRI.DBF")};
const QString kConcurrent = QStringLiteral("Un autre utilisateur est en train d'effectuer la réception.");

QString lockName() { return QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name(); }

QByteArray empreinte(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// One workstation: its main data module, its own work folder, its reception module.
struct Poste {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    QTemporaryDir travail;
    std::vector<QString> journal;
    std::unique_ptr<TdmReceptions> module;

    Poste() {
        dm->SetLog([this](char, const QString& t, const QString&) { journal.push_back(t); });
        dm->SetLockName(lockName());
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        SessionContext c = SessionContext::ForEstablishment(kEtab, kEtab, 1);
        c.anneeExercice = 2018;
        c.dateTravail = QDate(2018, 6, 14);
        module = std::make_unique<TdmReceptions>(*dm, c);
    }
    QString dossier() const { return travail.path() + QLatin1Char('/'); }
    std::int64_t compte(const QString& sql) { return db::ScalarInteger(dm->MyConnection(), sql); }
};

class Receptions : public ::testing::Test {
protected:
    QTemporaryDir racine;
    QString transfert, source;

    void SetUp() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '" + kEtab + "'");
        c->Execute("DELETE FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID = '" + kEtab + "'");
        transfert = racine.filePath("transfert") + QLatin1Char('/');
        source = racine.filePath("source") + QLatin1Char('/');
        QDir().mkpath(transfert);
        QDir().mkpath(source);
    }

    // The zip of set `numero` in the transfer folder, as the sender leaves it (flag false).
    QString deposer(int numero, bool deja = false) {
        dbf::DbfTable n({{"ETSNUM", 'C', 8, 0}, {"ZETSTRANS", 'N', 6, 0}});
        const int r = n.AppendRecord();
        n.SetString(r, 0, kEtab);
        n.SetInteger(r, 1, numero);
        n.Save(source + "NUMERO.DBF");
        dbf::DbfTable t({{"MONTANT", 'N', 15, 2}, {"DEJA", 'L', 1, 0}});
        for (int i = 0; i < 2; ++i) {
            const int l = t.AppendRecord();
            t.SetInteger(l, 0, 10 * (i + 1));
            t.SetBoolean(l, 1, deja);
        }
        t.Save(source + "TRECRI.DBF");
        const QString zip = transfert + NomZipTransfert("ECRIT", kEtab, 2018, numero, ".ZIP");
        zip::ZipFiles(zip, source, kFichiers);
        return zip;
    }

    ReceptionTransfert reception(Poste& p, const QString& zip, int numero) {
        ReceptionTransfert r;
        r.zip = zip;
        r.dossierTravail = p.dossier();
        r.fichiers = kFichiers;
        r.fichierMarque = "TRECRI.DBF";
        r.champMarque = "DEJA";
        r.origine = "OB";
        r.numero = numero;
        r.messageConcurrent = kConcurrent;
        return r;
    }

    // The flag of the zip as the sender will read it.
    std::optional<bool> drapeau(const QString& zip) {
        QTemporaryDir lecture;
        TdmTransferts::DezipTransfert(lecture.path(), zip, kFichiers);
        return TdmTransferts::EstRecu(lecture.path(), "TRECRI.DBF", "DEJA");
    }
    int fichiersDuDossier() { return static_cast<int>(QDir(transfert).entryList(QDir::Files | QDir::Hidden).size()); }
};

}  // namespace

TEST_F(Receptions, FindingTheOneZipOfTheKind) {
    Poste p;
    const auto introuvable = QStringLiteral("Le fichier de transfert est introuvable en %1.").arg(transfert);
    const auto plusieurs = QStringLiteral("Il existe plusieurs fichiers de transfert en %1.").arg(transfert);
    auto message = [&](const QString& dossier) -> QString {
        try {
            p.module->DezipTransfert(p.dossier(), dossier, "ECRIT", kEtab, 2018, kFichiers);
            return QString();
        } catch (const ETransfertInvalide& e) {
            return e.Message();
        }
    };
    EXPECT_EQ(message(transfert), introuvable);
    EXPECT_EQ(message("   "), "Veuillez renseigner le dossier de transfert.") << "a blank folder is not the root";
    deposer(3);
    EXPECT_EQ(message("  " + transfert.chopped(1) + "  "), QString()) << "folder typed with spaces, no slash";
    EXPECT_TRUE(TdmTransferts::FichiersPresents(p.dossier(), kFichiers));
    // Another exercise's set is not this exercise's.
    EXPECT_EQ([&] {
        try {
            p.module->DezipTransfert(p.dossier(), transfert, "ECRIT", kEtab, 2019, kFichiers);
            return QString();
        } catch (const ETransfertInvalide& e) {
            return e.Message();
        }
    }(), introuvable);
    deposer(2, true);  // an older one, already received, still refuses the folder
    EXPECT_EQ(message(transfert), plusieurs);
}

// The checks in order, with the register as it stands: sets 1, 2 and 5 received.
TEST_F(Receptions, IdentityChecksOfASet) {
    Poste p;
    EXPECT_EQ(p.module->DernierNumeroReception("OB"), 0);
    EXPECT_EQ(p.module->ControlerIdentite({kEtab, 2018, 1, false}, "OB"), SuiteIdentite::Recevoir) << "first set";
    {
        p.dm->StartTrans();
        p.module->InsereReception("OB", QString(), 1);
        p.module->InsereReception("OB", QString(), 2);
        p.dm->CommitTrans();
    }
    const TextesIdentite textes;
    struct Cas {
        IdentiteTransfert identite;
        QString refus;  // empty: accepted
        SuiteIdentite suite = SuiteIdentite::Recevoir;
        bool toutEcart = false;
    };
    p.dm->StartTrans();
    p.module->InsereReception("OB", QString(), 5);  // 3 and 4 never came
    p.dm->CommitTrans();
    const std::vector<Cas> cas = {
        {{"0759902U", 2018, 6, false}, textes.autreEtablissement},
        {{kEtab + "  ", 2017, 6, false}, textes.autreExercice},
        {{kEtab, 2018, 6, true}, textes.dejaRecu},
        {{kEtab, 2018, 5, false}, textes.dejaRecu},
        {{kEtab, 2018, 2, false}, textes.dejaRecu, SuiteIdentite::Recevoir, true},
        {{kEtab, 2018, 6, false}, QString(), SuiteIdentite::Recevoir},
        {{kEtab, 2018, 6, false}, QString(), SuiteIdentite::Recevoir, true},
        {{kEtab, 2018, 7, false}, QString(), SuiteIdentite::ConfirmerPrecedent},
        {{kEtab, 2018, 3, false}, QString(), SuiteIdentite::Recevoir},
        {{kEtab, 2018, 3, false}, QString(), SuiteIdentite::ConfirmerPrecedent, true},
        {{kEtab, 2018, 0, false}, QString(), SuiteIdentite::Recevoir},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.identite.numero);
        SCOPED_TRACE(c.toutEcart);
        try {
            EXPECT_EQ(p.module->ControlerIdentite(c.identite, "OB", QString(), textes, c.toutEcart), c.suite);
            EXPECT_TRUE(c.refus.isEmpty()) << "accepted";
        } catch (const ETransfertInvalide& e) {
            EXPECT_EQ(e.Message(), c.refus);
        }
    }
    // Another origin, or another sender, has its own numbers.
    EXPECT_EQ(p.module->ControlerIdentite({kEtab, 2018, 1, false}, "RJ"), SuiteIdentite::Recevoir);
    EXPECT_EQ(p.module->RechercheReception("OB", 2, "0759903V"), -1);
    EXPECT_EQ(p.module->DernierNumeroReception("OB"), 5);
}

// Stored: the row, the kind's own inserts under its id, then the zip flagged once committed; no copy
// stays beside it.
TEST_F(Receptions, AStoredReceptionFlagsTheZipAfterItsCommit) {
    Poste p;
    const QString zip = deposer(5);
    p.module->DezipTransfert(p.dossier(), transfert, "ECRIT", kEtab, 2018, kFichiers);
    bool flagAvantCommit = true;
    const ResultatReception r = p.module->Receptionner(reception(p, zip, 5), [&](std::int64_t id) {
        EXPECT_TRUE(p.dm->InTransaction());
        EXPECT_GT(id, 0);
        flagAvantCommit = drapeau(zip).value_or(true);
    });
    EXPECT_FALSE(flagAvantCommit) << "the zip in the folder is untouched while the transaction is open";
    EXPECT_TRUE(r.zipMarque);
    EXPECT_FALSE(p.dm->InTransaction());
    EXPECT_EQ(drapeau(zip), std::optional<bool>(true));
    EXPECT_EQ(fichiersDuDossier(), 1);
    auto q = db::OpenStatement(p.dm->MyConnection(),
                               "SELECT NUMERO, ORIGINE, ETAB_ORIGINE, CONFIRME, DATE_RECEPTION FROM RECEPTIONS WHERE RECEPTION_ID = :ID",
                               {{"ID", r.receptionId}});
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->Fields(0).AsInteger(), 5);
    EXPECT_EQ(q->Fields(1).AsString(), "OB");
    EXPECT_EQ(q->Fields(2).AsString(), "");
    EXPECT_EQ(q->Fields(3).AsString(), "N");
    EXPECT_EQ(q->Fields(4).AsDate(), QDate(2018, 6, 14));

    // Number -1: the new id is the number.
    p.dm->StartTrans();
    const std::int64_t id = p.module->InsereReception("PY", "0759904W", -1);
    p.dm->CommitTrans();
    EXPECT_EQ(p.compte(QStringLiteral("SELECT NUMERO FROM RECEPTIONS WHERE RECEPTION_ID = %1").arg(id)), id);
}

// A failure of the kind's inserts, or a commit the protocol refuses: nothing stored, the zip exactly
// as received and unflagged, no copy left in the folder.
TEST_F(Receptions, AFailedOrRefusedReceptionStoresNothingAndLeavesTheZipUnflagged) {
    Poste p, autre;
    const QString zip = deposer(6);
    const QByteArray avant = empreinte(zip);
    const std::int64_t existante = 990000 + 1;
    autre.dm->MyConnection().Execute(QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) "
                                                    "VALUES (%1, '%2', 'N')").arg(existante).arg(kEtab));
    const QString placeCopie = transfert + ".ECRIT_0759901T_18_6.ZIP.marque";
    const std::vector<std::pair<const char*, std::function<void(std::int64_t)>>> echecs = {
        {"the kind's inserts fail", [](std::int64_t) { throw EQorError(QStringLiteral("Erreur lors de la réception.")); }},
        // The folder takes no new file where the flagged copy goes.
        {"the flagged copy cannot be written", [&](std::int64_t) { QDir().mkpath(placeCopie); }},
        {"the commit is refused",
         [&](std::int64_t) {
             // Another user changes a row this reception changes too, and commits first.
             autre.dm->MyConnection().Execute(
                 QStringLiteral("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = %1").arg(existante));
             p.dm->MyConnection().Execute(
                 QStringLiteral("UPDATE RECEPTIONS SET DATE_RECEPTION = '2018-06-01' WHERE RECEPTION_ID = %1").arg(existante));
         }},
    };
    for (const auto& [titre, enregistrer] : echecs) {
        SCOPED_TRACE(titre);
        p.module->DezipTransfert(p.dossier(), transfert, "ECRIT", kEtab, 2018, kFichiers);
        try {
            p.module->Receptionner(reception(p, zip, 6), enregistrer);
            ADD_FAILURE() << "stored";
        } catch (const ETransfertInvalide& e) {
            EXPECT_EQ(e.Message(), "Marquage du transfert impossible.");
            EXPECT_TRUE(QFileInfo(placeCopie).isDir());
        } catch (const std::exception&) {
        }
        QDir(placeCopie).removeRecursively();
        EXPECT_FALSE(p.dm->InTransaction());
        EXPECT_EQ(p.compte("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '" + kEtab + "' AND ORIGINE = 'OB'"), 0);
        EXPECT_EQ(empreinte(zip), avant);
        EXPECT_EQ(fichiersDuDossier(), 1);
    }
    EXPECT_EQ(p.compte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE RECEPTION_ID = %1 AND DATE_RECEPTION IS NULL")
                           .arg(existante)),
              1)
        << "the refused change is gone";
}

// Two users receive one set: the second meets the first's row on the unique key, gets the message,
// and nothing of its reception is stored; the zip is flagged once, by the first.
TEST_F(Receptions, TwoUsersReceivingOneSet) {
    Poste premier, second;
    const QString zip = deposer(1);
    premier.module->DezipTransfert(premier.dossier(), transfert, "ECRIT", kEtab, 2018, kFichiers);
    second.module->DezipTransfert(second.dossier(), transfert, "ECRIT", kEtab, 2018, kFichiers);

    std::future<QString> issueSecond;
    const ResultatReception r = premier.module->Receptionner(reception(premier, zip, 1), [&](std::int64_t) {
        issueSecond = std::async(std::launch::async, [&]() -> QString {
            try {
                second.module->Receptionner(reception(second, zip, 1), [&](std::int64_t id) {
                    db::Run(second.dm->MyConnection(),
                            "UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = :ID", {{"ID", id}});
                });
                return QStringLiteral("stored");
            } catch (const EDBMAJDeadLock& e) {
                return e.Message();
            }
        });
        // The second is now waiting on the first's row.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    EXPECT_EQ(issueSecond.get(), kConcurrent);
    EXPECT_TRUE(r.zipMarque);
    EXPECT_FALSE(second.dm->InTransaction());
    EXPECT_EQ(premier.compte("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '" + kEtab + "'"), 1);
    EXPECT_EQ(premier.compte("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '" + kEtab + "' AND CONFIRME = 'O'"), 0);
    EXPECT_EQ(drapeau(zip), std::optional<bool>(true));
    EXPECT_EQ(fichiersDuDossier(), 1);
}

// Ledrin's register of its sent sets: greatest + 1 per origin; two senders at once, the later is
// refused with its message and its number is not taken twice.
TEST_F(Receptions, NumberingTheSetsLedrinSends) {
    Poste a, b;
    int n = 0;
    a.dm->StartTrans();
    a.module->InsereTransfert("RJ", n, QDate(2018, 6, 14));
    a.dm->CommitTrans();
    EXPECT_EQ(n, 1);
    a.dm->StartTrans();
    a.module->InsereTransfert("RJ", n, QDate(2018, 6, 15));
    EXPECT_EQ(n, 2);
    auto autre = std::async(std::launch::async, [&]() -> QString {
        b.dm->StartTrans();
        int m = 0;
        try {
            b.module->InsereTransfert("RJ", m, QDate(2018, 6, 15));
            b.dm->CommitTrans();
            return QString::number(m);
        } catch (const EDBMAJDeadLock& e) {
            b.dm->Rollback();
            return e.Message();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    a.dm->CommitTrans();
    EXPECT_EQ(autre.get(), QStringLiteral("Un autre utilisateur est en train d'effectuer un transfert"));
    EXPECT_EQ(a.module->DernierNumeroTransfert("RJ"), 2);
    EXPECT_EQ(a.module->DernierNumeroTransfert("EX"), 0);
    a.dm->StartTrans();
    a.module->InsereTransfert("EX", n, QDate(2018, 6, 15));
    a.dm->CommitTrans();
    EXPECT_EQ(n, 1);
}
