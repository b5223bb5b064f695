#include "shell/updatecheck.h"

#include "common/interaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>
#include <memory>
#include <optional>

namespace kelm
{

namespace
{

// Without data for this long a transfer is abandoned; start-up must not hang on a dead server.
constexpr int kTransferTimeoutMs = 30000;

const QString kUpdateFolder = QStringLiteral("AutoAtualizarKELM");
const QString kVersionFile = QStringLiteral("kelm.txt");
const QString kUpdaterFile = QStringLiteral("Atualizar.exe");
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

// Blocking GET of `url` into `target`, replaced only when the whole body arrived.
bool fetchToFile(QNetworkAccessManager &network, const QUrl &url, const QString &target,
                 const QString &headersFile)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;

    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop,
                     [&out, r = reply.get()] { out.write(r->readAll()); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    writeHeaders(*reply, headersFile);
    if (reply->error() != QNetworkReply::NoError) {
        out.cancelWriting();
        return false;
    }
    out.write(reply->readAll());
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

std::optional<QByteArray> readWholeFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return in.readAll();
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

bool startUpdater(const QString &program, const QString &workingFolder)
{
    // Served over plain HTTP, the file arrives without an executable bit on Unix.
    QFile::setPermissions(program,
                          QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return QProcess::startDetached(program, {}, workingFolder);
}

} // namespace

UpdateOutcome runUpdateCheck(const QString &dataFolder, const QString &serverUrl, const QString &version,
                             Interaction &ui)
{
    if (serverUrl.trimmed().isEmpty())
        return UpdateOutcome::Continue;

    const QDir data(dataFolder);
    const QString updateFolder = data.filePath(kUpdateFolder);
    const QString versionFile = QDir(updateFolder).filePath(kVersionFile);
    const QString updaterFile = QDir(updateFolder).filePath(kUpdaterFile);
    const QString headersFile = data.filePath(kHeadersFile);
    const QUrl base = serverBase(serverUrl.trimmed());

    QNetworkAccessManager network;
    if (!QDir().mkpath(updateFolder) ||
        !fetchToFile(network, base.resolved(QUrl(kServerFolder + kVersionFile)), versionFile, headersFile)) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    const std::optional<QByteArray> published = readWholeFile(versionFile);
    if (!published) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    const QList<QByteArray> versionLines = lines(*published);
    // Exact comparison: a different text, whatever its order, means another version.
    const QString firstLine = versionLines.isEmpty() ? QString() : QString::fromUtf8(versionLines.first());
    if (firstLine == version)
        return UpdateOutcome::Continue;

    if (!fetchToFile(network, base.resolved(QUrl(kServerFolder + kUpdaterFile)), updaterFile, headersFile)) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    const std::optional<QByteArray> updater = readWholeFile(updaterFile);
    if (!updater) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    // The updater travels over plain HTTP: it runs only when it is the one the version file names.
    const QByteArray expected =
        versionLines.size() > 1 ? versionLines.at(1).trimmed().toLower() : QByteArray();
    if (expected.isEmpty() || sha256Hex(*updater) != expected) {
        QFile::remove(updaterFile);
        ui.error(kUpdateRejectedMessage);
        return UpdateOutcome::Continue;
    }
    if (!startUpdater(updaterFile, dataFolder)) {
        ui.information(kUpdateCheckFailedMessage);
        return UpdateOutcome::Continue;
    }
    return UpdateOutcome::UpdaterStarted;
}

} // namespace kelm
