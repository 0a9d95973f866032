// The page's test in a real browser: headless Chromium opens the built
// site from file:// and from a local static server, is given images and
// archives through input#images, and every report, message and download
// must be what the native d88info and d88cut give for the same files,
// byte for byte, with no request leaving the site's folder.
//
//   node page-test.mjs --site SITE --native NATIVE_BUILD --work FOLDER [--screenshot PNG]
//   node page-test.mjs --site SITE --d88cut D88CUT --d88info D88INFO --sample SAMPLE_IMAGE --work FOLDER
//
// With --screenshot it also saves a picture of the page with the sample
// image read (the README's).
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const fflate = require('fflate');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) {
    options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
const site = path.resolve(options.site);
const work = path.resolve(options.work);
// The native programs and the sample image: a build's (--native), or each
// named (as the release test names those of a package).
const native = options.native ? path.resolve(options.native) : null;
const d88cut = options.d88cut ? path.resolve(options.d88cut) : path.join(native, 'tool', 'd88cut');
const d88info = options.d88info ? path.resolve(options.d88info) : path.join(native, 'info', 'd88info');

let failures = 0;
function check(ok, what, detail) {
    if (ok) {
        console.log('ok   ' + what);
    } else {
        ++failures;
        console.log('FAIL ' + what + (detail ? '\n' + detail : ''));
    }
}

function hexDump(bytes, limit = 64) {
    return Buffer.from(bytes.slice(0, limit)).toString('hex').replace(/(..)/g, '$1 ');
}

function sameBytes(what, actual, expected) {
    const a = Buffer.from(actual);
    const b = Buffer.from(expected);
    let at = 0;
    while (at < a.length && at < b.length && a[at] === b[at]) {
        ++at;
    }
    const same = a.length === b.length && at === a.length;
    check(same, what, same ? '' : `  ${a.length} bytes against ${b.length}, first difference at ${at}\n` +
        `  page:   ${hexDump(a.subarray(at))}\n  native: ${hexDump(b.subarray(at))}`);
}

function sameText(what, actual, expected) {
    check(actual === expected, what, actual === expected ? '' : '--- page\n' + actual + '--- native\n' + expected);
}

// Whether the page's facts hold every one of d88info's JSON, under the same
// name and with the same value, at every depth; they may hold more.
function covers(page, native) {
    if (Array.isArray(native)) {
        return Array.isArray(page) && page.length === native.length && native.every((value, i) => covers(page[i], value));
    }
    if (native !== null && typeof native === 'object') {
        return page !== null && typeof page === 'object' && !Array.isArray(page) &&
            Object.entries(native).every(([key, value]) => key in page && covers(page[key], value));
    }
    return page === native;
}

// The inputs, made here: the sample image, a ZIP holding it, an image with
// two Disk A, one cut short (its last cuts end early), a damaged archive
// and a file that is no image.
fs.rmSync(work, {recursive: true, force: true});
const inputs = path.join(work, 'inputs');
fs.mkdirSync(inputs, {recursive: true});
if (options.sample) {
    fs.copyFileSync(options.sample, path.join(inputs, 'sample.d88'));
} else {
    execFileSync(path.join(native, 'tests', 'make_sample_image'), [path.join(inputs, 'sample.d88')]);
}
const sample = fs.readFileSync(path.join(inputs, 'sample.d88'));
const firstDiskSize = sample.readUInt32LE(0x1C);
fs.writeFileSync(path.join(inputs, 'two-disk-a.d88'),
    Buffer.concat([sample.subarray(0, firstDiskSize), sample.subarray(0, firstDiskSize)]));
fs.writeFileSync(path.join(inputs, 'cut-short.d88'), sample.subarray(0, firstDiskSize - 5000));
// Files whose names read as an archive's member, as the page shows one.
for (const name of ['x (member y).d88', 'x (member y.d88)']) {
    fs.writeFileSync(path.join(inputs, name),
        Buffer.concat([sample.subarray(0, firstDiskSize), sample.subarray(0, firstDiskSize)]));
}
// The sample with a data CRC error recorded on DRIVER's first sector
// (track 28, its seventh sector; the status is byte 8 of its header).
const flagged = Buffer.from(sample);
flagged[sample.readUInt32LE(0x20 + 4 * 28) + 6 * (16 + 256) + 8] = 0xB0;
fs.writeFileSync(path.join(inputs, 'flagged.d88'), flagged);
// The sample with track 28's first header (R 1, before DRIVER) made R 8:
// DRIVER's run finds it first and copies it in place of the eighth, which
// carries the same identification and is not read.
const duplicateId = Buffer.from(sample);
duplicateId[sample.readUInt32LE(0x20 + 4 * 28) + 2] = 8;
fs.writeFileSync(path.join(inputs, 'duplicate-id.d88'), duplicateId);
fs.writeFileSync(path.join(inputs, 'sample.zip'),
    fflate.zipSync({'sample.d88': [sample, {level: 6}], 'readme.txt': new TextEncoder().encode('a sample\n')}));
const damaged = Buffer.from(fflate.zipSync({'sample.d88': [sample, {level: 6}]}));
damaged[30 + 'sample.d88'.length + 200] ^= 0x55;
fs.writeFileSync(path.join(inputs, 'damaged.zip'), damaged);
fs.writeFileSync(path.join(inputs, 'notes.d88'), 'not an image\n');
// A one-member archive whose deflate data, its CRC-32 and sizes kept true,
// has bytes after the stream's end, or stops before it: sizes in the local
// header (offset 18) and the directory (offset 20), the directory's start
// in the end record (offset 16).
function reshaped(change) {
    const zip = Buffer.from(fflate.zipSync({'sample.d88': [sample, {level: 6}]}));
    const dataStart = 30 + 'sample.d88'.length;
    const compressed = zip.readUInt32LE(18);
    const data = change(zip.subarray(dataStart, dataStart + compressed));
    const out = Buffer.concat([zip.subarray(0, dataStart), data, zip.subarray(dataStart + compressed)]);
    const shift = data.length - compressed;
    out.writeUInt32LE(data.length, 18);
    const directory = dataStart + data.length;
    out.writeUInt32LE(data.length, directory + 20);
    const end = out.length - 22;
    out.writeUInt32LE(out.readUInt32LE(end + 16) + shift, end + 16);
    return out;
}
fs.writeFileSync(path.join(inputs, 'trailing.zip'), reshaped((data) => Buffer.concat([data, Buffer.from([0])])));
fs.writeFileSync(path.join(inputs, 'cut-off.zip'), reshaped((data) => data.subarray(0, data.length - 40)));
// An LZH archive of level 0 holding the sample stored (-lh0-): its
// header's size and checksum, the method, the sizes, a time, an attribute,
// the level, the name and the member's CRC-16 (the ARC polynomial).
function crc16(bytes) {
    let crc = 0;
    for (const byte of bytes) {
        crc ^= byte;
        for (let bit = 0; bit < 8; ++bit) {
            crc = crc & 1 ? (crc >>> 1) ^ 0xA001 : crc >>> 1;
        }
    }
    return crc;
}
function storedLzh(name, data) {
    const nameBytes = Buffer.from(name, 'latin1');
    const header = Buffer.alloc(22 + nameBytes.length);
    header.write('-lh0-', 0, 'latin1');
    header.writeUInt32LE(data.length, 5);
    header.writeUInt32LE(data.length, 9);
    header.writeUInt32LE(0x5a210000, 13);
    header[17] = 0x20;
    header[18] = 0;
    header[19] = nameBytes.length;
    nameBytes.copy(header, 20);
    header.writeUInt16LE(crc16(data), 20 + nameBytes.length);
    const sum = header.reduce((total, byte) => (total + byte) & 0xFF, 0);
    return Buffer.concat([Buffer.from([header.length, sum]), header, data, Buffer.from([0])]);
}
fs.writeFileSync(path.join(inputs, 'sample.lzh'), storedLzh('sample.d88', sample));
const names = ['sample.d88', 'sample.zip', 'two-disk-a.d88', 'cut-short.d88', 'damaged.zip', 'notes.d88',
    'trailing.zip', 'cut-off.zip', 'flagged.d88', 'sample.lzh', 'duplicate-id.d88', 'x (member y).d88',
    'x (member y.d88)'];

// What the native programs say and write, run where the inputs are, so
// that they name them as the page does.
function runNative(program, args, cwd) {
    const result = spawnSync(program, args, {cwd, timeout: 30000});
    return {stdout: result.stdout.toString('utf8'), stderr: result.stderr.toString('utf8'), status: result.status};
}
// The files d88cut writes from an image's bytes, in a folder of its own.
function cutNatively(label, bytes) {
    const cutDir = path.join(work, 'cut', label);
    fs.mkdirSync(cutDir, {recursive: true});
    fs.writeFileSync(path.join(cutDir, 'image.d88'), bytes);
    runNative(d88cut, ['image.d88'], cutDir);
    const files = {};
    for (const file of fs.readdirSync(cutDir).filter((entry) => entry !== 'image.d88')) {
        files[file] = fs.readFileSync(path.join(cutDir, file));
    }
    return files;
}
// For each image the page shows, by its place: an image file, or a member
// of an archive (which d88cut cannot read: it is given the member's bytes).
// The name each one's downloads start with: its member's or its file's,
// without the ending.
const expectedFiles = {};
const expectedBase = {};
const withoutEnding = (name) => name.replace(/\.[^.]*$/, '');
const expected = {};
for (const name of names) {
    expected[name] = {info: runNative(d88info, [name], inputs)};
    // The facts of each image it reads, as d88info's JSON with its track
    // listing gives them.
    expected[name].json = runNative(d88info, ['--json', '--tracks', name], inputs).stdout.split('\n')
        .filter((line) => line !== '').map((line) => JSON.parse(line));
    const bytes = fs.readFileSync(path.join(inputs, name));
    if (name.endsWith('.zip')) {
        let members = {};
        try {
            members = fflate.unzipSync(bytes);
        } catch {
            // A damaged archive: the page shows no image of it.
        }
        for (const [member, memberBytes] of Object.entries(members)) {
            expectedFiles[`${name} (member ${member})`] = () => cutNatively(`${name}-${member}`, memberBytes);
            expectedBase[`${name} (member ${member})`] = withoutEnding(member);
        }
    } else if (name.endsWith('.lzh')) {
        // Its one member, stored: the sample.
        expectedFiles[`${name} (member sample.d88)`] = () => cutNatively(`${name}-sample.d88`, sample);
        expectedBase[`${name} (member sample.d88)`] = 'sample';
    } else {
        expectedFiles[name] = () => cutNatively(name, bytes);
        expectedBase[name] = withoutEnding(name);
    }
}
const summary = runNative(d88info, ['--summary', ...names], inputs);

// The site served from its folder, for the run over HTTP; a request for
// anything outside it is counted.
function serve() {
    return new Promise((resolve) => {
        const server = http.createServer((request, response) => {
            const file = path.join(site, decodeURIComponent(new URL(request.url, 'http://x').pathname));
            if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, {'Content-Type': file.endsWith('.html') ? 'text/html' : file.endsWith('.css') ?
                'text/css' : file.endsWith('.js') ? 'text/javascript' : 'application/octet-stream'});
            response.end(fs.readFileSync(file));
        });
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

async function browse(browser, pageUrl, allowed, label) {
    const page = await browser.newPage();
    const requests = [];
    const problems = [];
    page.on('request', (request) => requests.push(request.url()));
    page.on('pageerror', (error) => problems.push('page error: ' + error.message));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            problems.push('console error: ' + message.text());
        }
    });
    await page.setViewport({width: 900, height: 1200});
    // The facts each image's map is drawn from, as the worker hands them to
    // the page.
    await page.evaluateOnNewDocument(() => {
        const PageWorker = window.Worker;
        window.mapFacts = [];
        window.Worker = class extends PageWorker {
            constructor(...args) {
                super(...args);
                this.addEventListener('message', (event) => {
                    if (event.data.type === 'map') {
                        window.mapFacts.push({file: event.data.file,
                                              facts: JSON.parse(new TextDecoder().decode(event.data.first))});
                    }
                });
            }
        };
    });
    await page.goto(pageUrl, {waitUntil: 'load'});
    const chooser = await page.$('input#images');
    await chooser.uploadFile(...names.map((name) => path.join(inputs, name)));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});

    const shown = await page.evaluate(async () => {
        const bytesOf = async (link) => Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
        const files = [];
        for (const file of document.querySelectorAll('section.file')) {
            const images = [];
            for (const image of file.querySelectorAll('section.image')) {
                const disks = [];
                for (const box of image.querySelectorAll('.disk-files')) {
                    const links = [];
                    for (const link of box.querySelectorAll('a[download]')) {
                        links.push({name: link.download, zip: link.classList.contains('zip'), bytes: await bytesOf(link)});
                    }
                    disks.push({disk: box.dataset.disk, links});
                }
                const all = image.querySelector('a.zip-all');
                images.push({
                    place: image.querySelector('.place').textContent,
                    report: image.querySelector('pre.report')?.textContent ?? null,
                    message: image.querySelector('.message')?.textContent ?? null,
                    maps: image.querySelectorAll('figure.map canvas').length,
                    disks,
                    all: all ? {name: all.download, bytes: await bytesOf(all)} : null,
                });
            }
            files.push({name: file.querySelector('.file-name').textContent, images,
                        message: file.querySelector(':scope > .message')?.textContent ?? null});
        }
        const summaryBox = document.getElementById('summary');
        return {files, summary: summaryBox.hidden ? null : summaryBox.querySelector('pre').textContent,
                maps: window.mapFacts};
    });

    check(shown.files.length === names.length, `${label}: a section for each of the ${names.length} files`);
    for (const [index, name] of names.entries()) {
        const file = shown.files[index] || {images: []};
        const want = expected[name];
        check(file.name === name && file.message === null, `${label}: ${name} is read`, JSON.stringify(file.message));
        const reports = file.images.filter((image) => image.report !== null);
        const messages = file.images.filter((image) => image.message !== null);
        sameText(`${label}: ${name}: the reports are d88info's output`,
            reports.map((image) => image.report).join('\n'), want.info.stdout);
        sameText(`${label}: ${name}: the messages are d88info's`,
            messages.map((image) => image.message + '\n').join(''), want.info.stderr);
        check(reports.every((image) => image.maps > 0 || /: no disks /.test(image.report)), `${label}: ${name}: every image has its disk map`);
        for (const image of reports) {
            checkFiles(`${label}: ${image.place}`, image, expectedFiles[image.place]());
            checkZipNames(`${label}: ${image.place}`, image, expectedBase[image.place]);
        }
        // An image of which nothing could be read has no disks to map.
        const maps = shown.maps.filter((map) => map.file === index && map.facts.disks.length > 0);
        const lines = want.json.filter((line) => line.disks?.length > 0);
        const place = (line) => Object.fromEntries(Object.entries(line).filter(([key]) => /^(path|member)(Hex)?$/.test(key)));
        check(maps.length === lines.length && lines.every((line, i) => covers(maps[i].facts.disks, line.disks) &&
            covers(maps[i].facts, place(line))),
            `${label}: ${name}: the map's facts are d88info's JSON, under its names`,
            `  page:   ${JSON.stringify(maps.map((map) => map.facts)).slice(0, 2000)}\n` +
            `  native: ${JSON.stringify(lines).slice(0, 2000)}`);
    }
    sameText(`${label}: the summary is d88info --summary's`, shown.summary ?? '', summary.stdout);
    const outside = requests.filter((url) => !allowed(url));
    check(outside.length === 0, `${label}: no request leaves the site's folder (${requests.length} made)`,
        outside.join('\n'));
    check(problems.length === 0, `${label}: no error on the page or its console`, problems.join('\n'));
    return page;
}

// One image's downloads against the files d88cut writes of it. d88cut
// writes every Disk A's files into one folder, so the last disk's stand;
// the page gives each disk's.
function checkFiles(label, image, files) {
    {
        const byName = {};
        for (const disk of image.disks) {
            const plain = disk.links.filter((link) => !link.zip);
            for (const link of plain) {
                byName[link.name] = link.bytes;
            }
            const zip = disk.links.find((link) => link.zip);
            check(zip !== undefined, `${label}: disk ${disk.disk} has the ZIP of its files`);
            if (zip) {
                const unzipped = fflate.unzipSync(new Uint8Array(zip.bytes));
                check(JSON.stringify(Object.keys(unzipped)) === JSON.stringify(plain.map((link) => link.name)),
                    `${label}: disk ${disk.disk}'s ZIP holds its files in d88cut's order`);
                for (const link of plain) {
                    sameBytes(`${label}: disk ${disk.disk}'s ZIP: ${link.name}`, unzipped[link.name] || [],
                        link.bytes);
                }
            }
        }
        check(JSON.stringify(Object.keys(byName).sort()) === JSON.stringify(Object.keys(files).sort()),
            `${label}: the downloads are the files d88cut writes`,
            `  page: ${Object.keys(byName)}\n  native: ${Object.keys(files)}`);
        for (const [fileName, bytes] of Object.entries(files)) {
            sameBytes(`${label}: ${fileName}`, byName[fileName] || [], bytes);
        }
        if (image.disks.length > 1) {
            const all = image.all ? fflate.unzipSync(new Uint8Array(image.all.bytes)) : {};
            for (const disk of image.disks) {
                for (const link of disk.links.filter((entry) => !entry.zip)) {
                    sameBytes(`${label}: the ZIP of every disk: disk ${disk.disk}/${link.name}`,
                        all[`disk ${disk.disk}/${link.name}`] || [], link.bytes);
                }
            }
        }
    }
}

// The ZIPs of an image's files are named after its file or its member:
// BASE-diskN.zip for disk N, BASE-files.zip for every disk's.
function checkZipNames(label, image, base) {
    const names = image.disks.flatMap((disk) => disk.links.filter((link) => link.zip).map((link) => link.name));
    const want = image.disks.map((disk) => `${base}-disk${disk.disk}.zip`);
    check(JSON.stringify(names) === JSON.stringify(want), `${label}: each disk's ZIP is named after the image`,
        `  page: ${names}\n  want: ${want}`);
    if (image.disks.length > 1) {
        check(image.all?.name === `${base}-files.zip`, `${label}: the ZIP of every disk is named after the image`,
            `  page: ${image.all?.name}`);
    }
}

// A file dropped onto the page is read as a chosen one is; pointing at a
// sector of the map shows its header and the cut that takes it.
async function dropAndPoint(browser, pageUrl, label, image = sample, name = 'sample.d88') {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 1200});
    await page.goto(pageUrl, {waitUntil: 'load'});
    const bytes = Array.from(image);
    await page.evaluate((content) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(content.bytes)], content.name));
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, {bytes, name});
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    const report = await page.$eval('pre.report', (pre) => pre.textContent);
    sameText(`${label}: a dropped image gets d88info's report`, report, expected[name].info.stdout);
    // DRIVER starts at track 28, sector R 7, the seventh of its track.
    const point = await page.$eval('figure.map canvas', (canvas) => {
        const bounds = canvas.getBoundingClientRect();
        const scale = bounds.width / canvas.width;
        return {x: bounds.left + (28 * 7 + 4) * scale, y: bounds.top + (6 * 7 + 4) * scale};
    });
    await page.mouse.move(point.x, point.y);
    const shown = await page.$eval('figure.map .sector-header', (line) => line.textContent);
    check(shown.includes('Track 28') && shown.includes('C 14 H 0 R 7 N 1') && shown.endsWith('part of DRIVER'),
        `${label}: pointing at DRIVER's first sector on the map shows its header`, shown);
    check((image === flagged) === shown.includes('256 data bytes, data CRC error (status 0xB0), part of DRIVER'),
        `${label}: the map says what a dumping tool recorded of a sector, and only where it did`, shown);
    await page.close();
}

// The map colours as DRIVER's the very sectors its run copies: of track 28,
// those at the given places in the track, counted from 0.
async function driverOnTheMap(browser, pageUrl, label, image, places) {
    const page = await browser.newPage();
    await page.goto(pageUrl, {waitUntil: 'load'});
    await page.evaluate((content) => window.d88webReadFiles([{name: 'image.d88', bytes: new Uint8Array(content)}]),
        Array.from(image));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    // The middle of each cell of track 28, in DRIVER's colour or not.
    const coloured = await page.$eval('figure.map canvas', (canvas) => {
        const context = canvas.getContext('2d');
        const driver = [0xd9, 0x5f, 0x02];
        const found = [];
        for (let slot = 0; slot < 16; ++slot) {
            const pixel = context.getImageData(28 * 7 + 4, slot * 7 + 4, 1, 1).data;
            if (driver.every((value, i) => pixel[i] === value)) {
                found.push(slot);
            }
        }
        return found;
    });
    check(JSON.stringify(coloured) === JSON.stringify(places),
        `${label}: the map colours as DRIVER's the sectors its run copies`, `  coloured: ${coloured}\n  copied: ${places}`);
    await page.close();
}

// The same bytes, handed to the page in memory rather than as a file, give
// the same report and files; and on a phone's width nothing is wider than
// the screen.
async function bytesAndPhone(browser, pageUrl, label) {
    const page = await browser.newPage();
    await page.setViewport({width: 375, height: 800});
    await page.goto(pageUrl, {waitUntil: 'load'});
    await page.evaluate((content) => window.d88webReadFiles([{name: 'sample.d88', bytes: new Uint8Array(content)}]),
        Array.from(sample));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    const shown = await page.evaluate(async () => {
        const files = {};
        for (const link of document.querySelectorAll('.disk-files a[download]:not(.zip)')) {
            files[link.download] = Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
        }
        return {report: document.querySelector('pre.report').textContent, files,
                width: document.documentElement.scrollWidth};
    });
    sameText(`${label}: an image given as bytes gets d88info's report`, shown.report, expected['sample.d88'].info.stdout);
    const files = expectedFiles['sample.d88']();
    check(JSON.stringify(Object.keys(shown.files)) === JSON.stringify(Object.keys(files)),
        `${label}: an image given as bytes gets d88cut's files`, Object.keys(shown.files).join(' '));
    for (const [name, bytes] of Object.entries(files)) {
        sameBytes(`${label}: an image given as bytes: ${name}`, shown.files[name] || [], bytes);
    }
    check(shown.width <= 375, `${label}: on a phone's width (375 px) the page is no wider`, `${shown.width} px`);
    await page.close();
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'd88web-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
}
const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args, userDataDir: profile, protocolTimeout: 120000});
let server = null;
try {
    const siteUrl = pathToFileURL(site).href + '/';
    const local = (url) => url.startsWith(siteUrl) || url.startsWith('blob:') || url.startsWith('data:');
    await browse(browser, siteUrl + 'index.html', local, 'file://');
    await dropAndPoint(browser, siteUrl + 'index.html', 'file://');
    await dropAndPoint(browser, siteUrl + 'index.html', 'file://, a flagged sector', flagged, 'flagged.d88');
    await bytesAndPhone(browser, siteUrl + 'index.html', 'file://');
    const run = (first, count) => Array.from({length: count}, (_, i) => first + i);
    await driverOnTheMap(browser, siteUrl + 'index.html', 'file://, the sample', sample, run(6, 10));
    await driverOnTheMap(browser, siteUrl + 'index.html', 'file://, an identification met twice', duplicateId,
        [0, 6, ...run(8, 8)]);
    if (options.screenshot) {
        // The README's picture: the page with the sample image read.
        const page = await browser.newPage();
        await page.setViewport({width: 720, height: 900});
        await page.goto(siteUrl + 'index.html', {waitUntil: 'load'});
        await (await page.$('input#images')).uploadFile(path.join(inputs, 'sample.d88'));
        await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
        const height = await page.evaluate(() => Math.ceil(document.querySelector('section.file figure.map')
            .getBoundingClientRect().bottom + window.scrollY + 8));
        await page.screenshot({path: options.screenshot, clip: {x: 0, y: 0, width: 720, height}});
        console.log('screenshot: ' + options.screenshot);
    }
    server = await serve();
    const origin = `http://127.0.0.1:${server.address().port}/`;
    const served = (url) => url.startsWith(origin) || url.startsWith('blob:') || url.startsWith('data:');
    await browse(browser, origin + 'index.html', served, 'http://');
} finally {
    await browser.close();
    server?.close();
    fs.rmSync(profile, {recursive: true, force: true});
}
console.log(failures === 0 ? 'all passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
