#include "shell/updatecheck.h"

#include "common/interaction.h"
#include "shell/updatesignature.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

namespace kelm
{

namespace
{

const QString kUpdateFolder = QStringLiteral("AutoAtualizarKELM");
const QString kVersionFile = QStringLiteral("kelm.txt");
const QString kUpdaterFile = QStringLiteral("Atualizar.exe");
const QString kSignatureSuffix = QStringLiteral(".sig");
const QString kHeadersFile = QStringLiteral("Head.txt");
const QString kServerFolder = QStringLiteral("arquivos_vortan/");

QUrl serverBase(QString text)
{
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    QUrl base(text);
    // Resolving against "http://host/updates" would drop "updates": treat the address as a folder.
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    return base;
}

void writeHeaders(const QNetworkReply &reply, const QString &file)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write("HTTP " + status.toByteArray() + ' ' +
              reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n");
    for (const auto &[name, value] : reply.rawHeaderPairs())
        out.write(name + ": " + value + "\r\n");
    out.commit();
}

// Blocking GET of `url` into `target`, replaced only when the whole body arrived within
// `maxBytes` before `deadline`. The body is streamed to disk, never held whole in memory.
bool fetchToFile(QNetworkAccessManager &network, const QUrl &url, const QString &target,
                 const QString &headersFile, qint64 maxBytes, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;

    QNetworkRequest request(url);
    // The deadline covers the whole transfer: a server that drips a byte at a time is cut
    // off as surely as a silent one.
    request.setTransferTimeout(int(qMax<qint64>(1, deadline.remainingTime())));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    bool tooLarge = false;
    bool late = false;
    qint64 received = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        late = true;
        reply->abort();
    });
    auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        out.write(chunk);
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    writeHeaders(*reply, headersFile);
    if (!tooLarge && !late && reply->error() == QNetworkReply::NoError)
        take();
    if (tooLarge || late || reply->error() != QNetworkReply::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Lines end at CR LF, LF or a lone CR; the terminator is not part of the line.
QList<QByteArray> lines(const QByteArray &text)
{
    QList<QByteArray> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\r' && text.at(i) != '\n')
            continue;
        result.append(text.mid(start, i - start));
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        result.append(text.mid(start));
    return result;
}

std::optional<QByteArray> readWholeFile(const QString &file, qint64 maxBytes)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxBytes)
        return std::nullopt;
    return in.readAll();
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

bool startUpdater(const QString &program, const QString &workingFolder)
{
    // Served over plain HTTP, the file arrives without an executable bit on Unix; it stays
    // the owner's only.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QProcess::startDetached(program, {}, workingFolder);
}

// What a download gave: the bytes, or why there are none.
enum class Fetched { Ok, Failed };

struct Download {
    Fetched state = Fetched::Failed;
    QByteArray data;
};

Download download(QNetworkAccessManager &network, const QUrl &url, const QString &target,
                  const QString &headersFile, qint64 maxBytes, const QDeadlineTimer &deadline)
{
    if (!fetchToFile(network, url, target, headersFile, maxBytes, deadline))
        return {};
    const std::optional<QByteArray> data = readWholeFile(target, maxBytes);
    if (!data)
        return {};
    return {Fetched::Ok, *data};
}

bool signedBy(const QByteArray &key, const QByteArray &message, const QByteArray &signatureText)
{
    const std::optional<QByteArray> signature = parseSignature(signatureText);
    return signature && verifyEd25519(key, message, *signature);
}

// The dotted numbers of a version; empty when it is not one.
QList<qint64> versionNumbers(const QString &text)
{
    QList<qint64> numbers;
    const QStringList parts = text.trimmed().split(u'.');
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        // Digits only: no sign, no blanks inside.
        if (!ok || n < 0 || part.isEmpty() || part.size() > 9 ||
            !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); }))
            return {};
        numbers.append(n);
    }
    return numbers;
}

} // namespace

QString updateExpiredMessage(const QDate &validUntil)
{
    return QStringLiteral(
               "A atualização oferecida pelo servidor valia até %1 e foi descartada sem ser executada: "
               "é uma oferta antiga enviada de novo.\r\rO KELM continuará nesta versão. Avise o "
               "responsável pelo servidor de atualização.")
        .arg(validUntil.toString(QStringLiteral("dd/MM/yyyy")));
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> x = versionNumbers(a);
    const QList<qint64> y = versionNumbers(b);
    if (x.isEmpty() || y.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 p = x.value(i, 0);
        const qint64 q = y.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

UpdateCheckLimits defaultUpdateCheckLimits()
{
    UpdateCheckLimits limits;
    limits.publicKey = updatePublicKey();
    return limits;
}

UpdateOutcome runUpdateCheck(const QString &dataFolder, const QString &serverUrl, const QString &version,
                             Interaction &ui)
{
    if (serverUrl.trimmed().isEmpty())
        return UpdateOutcome::Continue;
    return runUpdateCheck(dataFolder, serverUrl, version, ui, defaultUpdateCheckLimits());
}

UpdateOutcome runUpdateCheck(const QString &dataFolder, const QString &serverUrl, const QString &version,
                             Interaction &ui, const UpdateCheckLimits &limits)
{
    if (serverUrl.trimmed().isEmpty())
        return UpdateOutcome::Continue;

    const QDir data(dataFolder);
    const QString updateFolder = data.filePath(kUpdateFolder);
    const QString versionFile = QDir(updateFolder).filePath(kVersionFile);
    const QString updaterFile = QDir(updateFolder).filePath(kUpdaterFile);
    const QString headersFile = data.filePath(kHeadersFile);
    const QUrl base = serverBase(serverUrl.trimmed());
    auto onServer = [&base](const QString &name) { return base.resolved(QUrl(kServerFolder + name)); };

    QNetworkAccessManager network;
    const QDeadlineTimer versionDeadline(limits.versionDeadlineMs);
    const Download published = QDir().mkpath(updateFolder)
                                   ? download(network, onServer(kVersionFile), versionFile, headersFile,
                                              limits.maxVersionFileBytes, versionDeadline)
                                   : Download{};
    if (published.state != Fetched::Ok) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    const QList<QByteArray> versionLines = lines(published.data);
    const QString firstLine = versionLines.isEmpty() ? QString() : QString::fromUtf8(versionLines.first());
    // Only a newer version is acted on; the same, an older one or a text that is no version
    // leaves this one running.
    if (compareVersions(firstLine, version).value_or(0) <= 0)
        return UpdateOutcome::Continue;

    // Whatever the server says from here on counts only when the release key signed it:
    // the version file (which names the updater's SHA-256) and the updater itself.
    auto reject = [&] {
        QFile::remove(updaterFile);
        ui.error(kUpdateRejectedMessage);
        return UpdateOutcome::Continue;
    };
    const QString signatureFile = versionFile + kSignatureSuffix;
    const Download versionSignature =
        download(network, onServer(kVersionFile + kSignatureSuffix), signatureFile, headersFile,
                 limits.maxSignatureBytes, versionDeadline);
    QFile::remove(signatureFile);
    if (versionSignature.state != Fetched::Ok ||
        !signedBy(limits.publicKey, published.data, versionSignature.data))
        return reject();
    const QByteArray expected =
        versionLines.size() > 1 ? versionLines.at(1).trimmed().toLower() : QByteArray();
    if (expected.isEmpty())
        return reject();
    // The signed validity: an offer the signer made long ago, sent again, is refused.
    const QDate validUntil =
        versionLines.size() > 2
            ? QDate::fromString(QString::fromLatin1(versionLines.at(2).trimmed()), Qt::ISODate)
            : QDate();
    if (!validUntil.isValid())
        return reject();
    if (validUntil < (limits.today.isValid() ? limits.today : QDate::currentDate())) {
        ui.error(updateExpiredMessage(validUntil));
        return UpdateOutcome::Continue;
    }

    const QDeadlineTimer updaterDeadline(limits.updaterDeadlineMs);
    const Download updater = download(network, onServer(kUpdaterFile), updaterFile, headersFile,
                                      limits.maxUpdaterBytes, updaterDeadline);
    if (updater.state != Fetched::Ok) {
        QFile::remove(updaterFile);
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    const QString updaterSignatureFile = updaterFile + kSignatureSuffix;
    const Download updaterSignature =
        download(network, onServer(kUpdaterFile + kSignatureSuffix), updaterSignatureFile, headersFile,
                 limits.maxSignatureBytes, updaterDeadline);
    QFile::remove(updaterSignatureFile);
    if (updaterSignature.state != Fetched::Ok || sha256Hex(updater.data) != expected ||
        !signedBy(limits.publicKey, updater.data, updaterSignature.data))
        return reject();
    if (!startUpdater(updaterFile, dataFolder)) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    return UpdateOutcome::UpdaterStarted;
}

} // namespace kelm
