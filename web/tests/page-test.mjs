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
import {ZipWriter, deflatedWithZeros, stopTimer, watchTimer} from './support.mjs';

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

// Every disk brought into view in turn, so that its map and links are
// made, and every disk's files unfolded.
async function showEverything(page) {
    await page.evaluate(async () => {
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        for (const disk of document.querySelectorAll('section.disk')) {
            disk.scrollIntoView();
            for (let i = 0; i < 500 && disk.dataset.shown !== 'yes'; ++i) {
                await frame();
            }
            const fold = disk.querySelector('details');
            if (fold && !fold.open) {
                fold.open = true;
            }
        }
        const folds = () => Array.from(document.querySelectorAll('.disk-files details'));
        for (let i = 0; i < 500 && folds().some((fold) => fold.querySelector('ul.links').childElementCount === 0); ++i) {
            await frame();
        }
        window.scrollTo(0, 0);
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

    await showEverything(page);
    const shown = await page.evaluate(async () => {
        const bytesOf = async (link) => {
            // A ZIP is made when its link is clicked; the download itself is
            // not wanted here.
            if (link.classList.contains('zip')) {
                const stay = (event) => event.preventDefault();
                document.addEventListener('click', stay);
                link.click();
                document.removeEventListener('click', stay);
            }
            return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
        };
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
                const reports = Array.from(image.querySelectorAll('pre.report'), (pre) => pre.textContent);
                images.push({
                    place: image.querySelector('.place').textContent,
                    report: reports.length > 0 ? reports.join('') : null,
                    message: image.querySelector('.message')?.textContent ?? null,
                    maps: image.querySelectorAll('figure.map canvas[role="application"]').length,
                    disks,
                    all: all ? {name: all.download, bytes: await bytesOf(all)} : null,
                });
            }
            files.push({name: file.querySelector('.file-name').textContent, images,
                        message: file.querySelector(':scope > .message')?.textContent ?? null});
        }
        const summaryBox = document.querySelector('section.run .summary');
        return {files, summary: summaryBox.hidden ? null : summaryBox.querySelector('pre').textContent,
                maps: window.mapFacts, status: document.getElementById('status').textContent};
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

// The text of every report of the page, in order, its disks' parts joined.
const reportsOf = (page) => page.evaluate(() => Array.from(document.querySelectorAll('section.image:not(.unreadable)'),
    (image) => Array.from(image.querySelectorAll('pre.report'), (pre) => pre.textContent).join('')).join('\n'));

// Where the middle of a cell of the first map lies on the screen.
const cellOnScreen = (page, track, slot) => page.$eval('figure.map canvas', (canvas, at) => {
    canvas.scrollIntoView({block: 'center'});
    const bounds = canvas.getBoundingClientRect();
    const {cell, left, top} = canvas.dataset;
    return {x: bounds.left + Number(left) + (at.track + 0.5) * cell, y: bounds.top + Number(top) + (at.slot + 0.5) * cell};
}, {track, slot});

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
    await showEverything(page);
    sameText(`${label}: a dropped image gets d88info's report`, await reportsOf(page), expected[name].info.stdout);
    // DRIVER starts at track 28, sector R 7, the seventh of its track.
    const point = await cellOnScreen(page, 28, 6);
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
    await showEverything(page);
    // A corner of each cell of track 28 (its middle holds the cut's number),
    // in DRIVER's colour or not.
    const coloured = await page.$eval('figure.map canvas', (canvas) => {
        const context = canvas.getContext('2d');
        const scale = canvas.width / canvas.getBoundingClientRect().width;
        const {cell, left, top} = canvas.dataset;
        const driver = window.d88webCutColours[0].match(/[0-9a-f]{2}/gi).map((pair) => parseInt(pair, 16));
        const found = [];
        for (let slot = 0; slot < 16; ++slot) {
            const x = (Number(left) + 28 * cell + 3) * scale;
            const y = (Number(top) + slot * cell + 3) * scale;
            const pixel = context.getImageData(Math.round(x), Math.round(y), 1, 1).data;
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
// the screen: the reports scroll in their boxes, the maps keep cells of a
// usable size and scroll too, and each disk's files come right after its
// report, before its map. A Disk B of one track gets a map of one track.
async function bytesAndPhone(browser, pageUrl, label) {
    const page = await browser.newPage();
    await page.setViewport({width: 375, height: 800});
    await page.goto(pageUrl, {waitUntil: 'load'});
    await page.evaluate((content) => window.d88webReadFiles([{name: 'sample.d88', bytes: new Uint8Array(content)}]),
        Array.from(sample));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    await showEverything(page);
    const shown = await page.evaluate(async () => {
        const files = {};
        for (const link of document.querySelectorAll('.disk-files a[download]:not(.zip)')) {
            files[link.download] = Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
        }
        const disks = Array.from(document.querySelectorAll('section.disk'), (disk) => {
            const report = disk.querySelector('pre.report');
            const filesBox = disk.querySelector('.disk-files');
            const map = disk.querySelector('figure.map canvas');
            return {reportScrolls: report.scrollWidth > report.clientWidth, reportWidth: report.getBoundingClientRect().right,
                    filesBefore: filesBox ? filesBox.getBoundingClientRect().bottom <= map.getBoundingClientRect().top : null,
                    cell: map.getBoundingClientRect().width / ((map.width / (window.devicePixelRatio || 1) -
                        Number(map.dataset.left) - 1) / Number(map.dataset.cell)) , columns:
                        (map.width / (window.devicePixelRatio || 1) - Number(map.dataset.left) - 1) / Number(map.dataset.cell)};
        });
        return {report: Array.from(document.querySelectorAll('pre.report'), (pre) => pre.textContent).join(''), files,
                width: document.documentElement.scrollWidth, disks};
    });
    sameText(`${label}: an image given as bytes gets d88info's report`, shown.report, expected['sample.d88'].info.stdout);
    const files = expectedFiles['sample.d88']();
    check(JSON.stringify(Object.keys(shown.files)) === JSON.stringify(Object.keys(files)),
        `${label}: an image given as bytes gets d88cut's files`, Object.keys(shown.files).join(' '));
    for (const [name, bytes] of Object.entries(files)) {
        sameBytes(`${label}: an image given as bytes: ${name}`, shown.files[name] || [], bytes);
    }
    check(shown.width <= 375, `${label}: on a phone's width (375 px) the page is no wider`, `${shown.width} px`);
    const [diskA, diskB] = shown.disks;
    check(diskA?.reportScrolls && diskA.reportWidth <= 375, `${label}: on a phone, the report scrolls inside its box`,
        JSON.stringify(diskA));
    check(diskA?.filesBefore === true, `${label}: on a phone, a disk's files come right after its report`,
        JSON.stringify(diskA));
    check(shown.disks.every((disk) => disk.cell >= 10), `${label}: on a phone, the map's cells are 10 px or more`,
        JSON.stringify(shown.disks));
    check(diskA?.columns === 33 && diskB?.columns === 1, `${label}: each map is as wide as its disk's tracks`,
        JSON.stringify(shown.disks));
    await page.close();
}

// A folder given is walked as d88info walks it, through the entries a drop
// gives: FileSystemEntry objects, whose folders are listed in batches until
// a batch comes empty. Here a tree of such objects of the test's own,
// which lists two entries a batch, and whose one folder cannot be listed.
async function folderDrop(browser, pageUrl, label) {
    const folder = path.join(work, 'folder');
    fs.rmSync(folder, {recursive: true, force: true});
    const put = (relative, bytes) => {
        fs.mkdirSync(path.dirname(path.join(folder, relative)), {recursive: true});
        fs.writeFileSync(path.join(folder, relative), bytes);
    };
    put('folder3/b.D88', sample);
    put('folder3/a sub/z.d77', sample.subarray(0, firstDiskSize));
    put('folder3/a.zip', fs.readFileSync(path.join(inputs, 'sample.zip')));
    put('folder3/Ab.lzh', fs.readFileSync(path.join(inputs, 'sample.lzh')));
    put('folder3/damaged.zip', fs.readFileSync(path.join(inputs, 'damaged.zip')));
    put('folder3/notes.txt', 'not read\n');
    put('folder3/x.d88/inner.88d', sample);
    put('folder3/\u65e5\u672c.d68', sample.subarray(0, firstDiskSize));
    const native = runNative(d88info, ['folder3'], folder);
    const nativeSummary = runNative(d88info, ['--summary', 'folder3'], folder);
    const tree = (relative) => {
        const full = path.join(folder, relative);
        const name = path.basename(relative);
        if (fs.statSync(full).isDirectory()) {
            return {name, isDirectory: true, entries: fs.readdirSync(full).map((entry) => tree(path.join(relative, entry)))};
        }
        return {name, isDirectory: false, bytes: Array.from(fs.readFileSync(full))};
    };
    const given = tree('folder3');
    given.entries.push({name: 'locked', isDirectory: true, entries: null});
    const page = await browser.newPage();
    await page.goto(pageUrl, {waitUntil: 'load'});
    await page.evaluate((root) => {
        const entryOf = (node) => node.isDirectory ? {
            name: node.name, isDirectory: true, isFile: false,
            createReader() {
                let at = 0;
                return {readEntries(done, failed) {
                    setTimeout(() => {
                        if (node.entries === null) {
                            failed(new DOMException('A requested file or directory could not be read.', 'SecurityError'));
                            return;
                        }
                        done(node.entries.slice(at, at + 2).map(entryOf));
                        at += 2;
                    }, 0);
                }};
            },
        } : {name: node.name, isDirectory: false, isFile: true,
             file(done) { setTimeout(() => done(new File([new Uint8Array(node.bytes)], node.name)), 0); }};
        window.d88webReadEntries([entryOf(root)]);
    }, given);
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    await showEverything(page);
    const shown = await page.evaluate(() => ({
        files: Array.from(document.querySelectorAll('section.file .file-name'), (name) => name.textContent),
        messages: Array.from(document.querySelectorAll('.message'), (message) => message.textContent + '\n').join(''),
        summary: document.querySelector('section.run .summary pre').textContent,
        status: document.getElementById('status').textContent,
    }));
    sameText(`${label}: a dropped folder gets d88info's reports of it, in its order`, await reportsOf(page), native.stdout);
    // The folder the browser would not list is noted where d88info notes one.
    const locked = "d88info: cannot read the folder 'folder3/locked': permission denied\n";
    sameText(`${label}: a dropped folder gets d88info's messages, and a note for a folder that cannot be read`,
        shown.messages, native.stderr + locked);
    sameText(`${label}: a dropped folder's summary is d88info --summary's`, shown.summary, nativeSummary.stdout);
    check(JSON.stringify(shown.files) === JSON.stringify(['folder3/Ab.lzh', 'folder3/a sub/z.d77', 'folder3/a.zip',
        'folder3/b.D88', 'folder3/damaged.zip', 'folder3/x.d88/inner.88d', 'folder3/\u65e5\u672c.d68']),
        `${label}: a dropped folder's files are read in byte order, each folder where its name falls`, shown.files.join(' | '));
    check(/^Done: 7 files read: 6 images read, 1 that could not be read, 1 note\.$/.test(shown.status),
        `${label}: the status says what a folder held`, shown.status);
    await page.close();

    // The same folder chosen through the folder chooser (webkitdirectory),
    // its locked folder aside.
    const chosen = await browser.newPage();
    await chosen.goto(pageUrl, {waitUntil: 'load'});
    await (await chosen.$('input#folder')).uploadFile(path.join(folder, 'folder3'));
    await chosen.waitForSelector('body[data-state="done"]', {timeout: 60000});
    await showEverything(chosen);
    sameText(`${label}: a chosen folder gets d88info's reports of it`, await reportsOf(chosen), native.stdout);
    await chosen.close();
}

// One file that cannot be read is not "an image read"; a set that holds a
// damaged archive has d88info's summary (the first test's), its line and
// all.
async function failedArchive(browser, pageUrl, label) {
    const page = await browser.newPage();
    await page.goto(pageUrl, {waitUntil: 'load'});
    await (await page.$('input#images')).uploadFile(path.join(inputs, 'damaged.zip'));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    const status = await page.$eval('#status', (line) => line.textContent);
    check(status === 'Done: 1 file read: no image read, 1 that could not be read.',
        `${label}: a file that cannot be read is said to be so`, status);
    await page.close();
}

// Members as large as the page reads, and one larger: 2.5 GiB of zeros is
// too large for the page's memory (2 GB), which says so in that member's
// place in d88info's words and reads the next members: the sample followed
// by zeros to 1 GiB, and the sample. The archive is chosen with an image,
// and the summary counts every file given, the member too large among
// them. What d88info says of the same files: its reports of an archive of
// the same name without the first member, and its summary of one whose
// first member it cannot read either (a CRC that does not hold).
async function largeMembers(browser, pageUrl, label) {
    const mebibytes = 1048576;
    const huge = Object.assign({name: 'huge.d88'}, await deflatedWithZeros(Buffer.alloc(0), 2560 * mebibytes));
    const big = Object.assign({name: 'big.d88'}, await deflatedWithZeros(sample, 1024 * mebibytes));
    const after = Object.assign({name: 'after.d88'}, await deflatedWithZeros(sample, sample.length));
    const unreadable = Object.assign({}, after, {name: 'huge.d88', crc: after.crc ^ 1});
    const folder = path.join(work, 'large');
    const archives = [['large.zip', [huge, big, after]], ['without/large.zip', [big, after]],
        ['unreadable/large.zip', [unreadable, big, after]]];
    for (const [file, members] of archives) {
        fs.mkdirSync(path.dirname(path.join(folder, file)), {recursive: true});
        fs.copyFileSync(path.join(inputs, 'sample.d88'), path.join(folder, path.dirname(file), 'sample.d88'));
        const zip = new ZipWriter(path.join(folder, file));
        members.forEach((member) => zip.add(member));
        zip.close();
    }
    const want = runNative(d88info, ['large.zip', 'sample.d88'], path.join(folder, 'without'));
    const wantSummary = runNative(d88info, ['--summary', 'large.zip', 'sample.d88'], path.join(folder, 'unreadable'));

    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push('page error: ' + error.message));
    await page.goto(pageUrl, {waitUntil: 'load'});
    await (await page.$('input#images')).uploadFile(path.join(folder, 'large.zip'), path.join(folder, 'sample.d88'));
    await page.waitForSelector('body[data-state="done"]', {timeout: 120000});
    const shown = await page.evaluate(() => ({
        reports: Array.from(document.querySelectorAll('section.image:not(.unreadable)'),
            (image) => Array.from(image.querySelectorAll('pre.report'), (pre) => pre.textContent).join('')),
        messages: Array.from(document.querySelectorAll('section.image .message'), (message) => message.textContent),
        fileMessages: Array.from(document.querySelectorAll('section.file > .message'), (message) => message.textContent),
        summary: document.querySelector('section.run .summary:not([hidden]) pre')?.textContent ?? null,
        status: document.getElementById('status').textContent,
    }));
    check(JSON.stringify(shown.messages) === JSON.stringify(
        ["d88info: cannot read the image 'large.zip (member huge.d88)': too large for the memory at hand"]) &&
        shown.fileMessages.length === 0, `${label}: a member too large for the page is a line in d88info's words`,
        JSON.stringify(shown.messages) + ' ' + JSON.stringify(shown.fileMessages));
    sameText(`${label}: the members after it, 1 GiB among them, and the image beside it are read as d88info reads them`,
        shown.reports.join('\n'), want.stdout);
    sameText(`${label}: the summary counts the member too large as d88info counts a member it cannot read`,
        shown.summary ?? '', wantSummary.stdout);
    check(shown.status === 'Done: 2 files read: 3 images read, 1 that could not be read.' && problems.length === 0,
        `${label}: the status counts the member too large as one that could not be read`,
        shown.status + ' ' + problems.join('\n'));
    await page.close();
    fs.rmSync(folder, {recursive: true, force: true});
}

// An archive of many small images, to read while the page is used: the
// sample's Disk A stored COUNT times.
function manyImages(count) {
    const members = {};
    for (let i = 0; i < count; ++i) {
        members[`image-${String(i).padStart(4, '0')}.d88`] = [sample.subarray(0, firstDiskSize), {level: 0}];
    }
    const file = path.join(inputs, `many-${count}.zip`);
    fs.writeFileSync(file, fflate.zipSync(members));
    return file;
}

// While a large archive is read: a 10 ms timer in the page never waits
// 100 ms or more; the progress says which file of how many; a file dropped
// meanwhile waits for the read and is read after it, and nothing shown is
// replaced; Stop ends a read and says what was read.
async function whileReading(browser, pageUrl, label) {
    const archive = manyImages(400);
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 1200});
    await page.goto(pageUrl, {waitUntil: 'load'});
    await watchTimer(page);
    // Once 20 images are shown: the progress, and a file dropped, which
    // waits.
    const dropping = page.evaluate((content) => new Promise((resolve) => {
        const watch = new MutationObserver(() => {
            if (document.querySelectorAll('section.image').length < 20) {
                return;
            }
            watch.disconnect();
            const progress = {label: document.getElementById('reading-label').textContent,
                              labelled: document.getElementById('files-read').labels[0]?.id};
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(content)], 'dropped.d88'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
            const line = document.getElementById('waiting');
            resolve({progress, waitingShown: !line.hidden && line.textContent});
        });
        watch.observe(document.getElementById('results'), {childList: true, subtree: true});
    }), Array.from(sample));
    await (await page.$('input#images')).uploadFile(archive, path.join(inputs, 'sample.d88'));
    const {progress, waitingShown} = await dropping;
    check(/^Reading file 1 of 2: many-400\.zip$/.test(progress.label) && progress.labelled === 'reading-label',
        `${label}: the progress says which file of how many, and labels its bar`, JSON.stringify(progress));
    check(typeof waitingShown === 'string' && waitingShown.includes('1 file or folder given meanwhile'),
        `${label}: a file dropped during a read is said to wait`, String(waitingShown));
    await page.waitForSelector('body[data-state="done"]', {timeout: 120000});
    const longest = await stopTimer(page);
    const after = await page.evaluate(() => {
        const runs = Array.from(document.querySelectorAll('section.run'), (run) =>
            Array.from(run.querySelectorAll('section.file .file-name'), (name) => name.textContent));
        return {runs, images: document.querySelectorAll('section.image').length};
    });
    check(longest < 100, `${label}: while 400 images are read, a 10 ms timer waits under 100 ms`,
        `  longest wait ${longest.toFixed(0)} ms`);
    check(JSON.stringify(after.runs) === JSON.stringify([['dropped.d88'], ['many-400.zip', 'sample.d88']]) &&
        after.images === 402, `${label}: the dropped file is read after the others, and nothing is replaced`,
        JSON.stringify(after.runs) + ` ${after.images} images`);

    // Stopped early: the images read stay, and the status says how far.
    const stopping = page.evaluate(() => new Promise((resolve) => {
        const watch = new MutationObserver(() => {
            if (document.querySelectorAll('section.run')[0].querySelectorAll('section.image').length >= 5) {
                watch.disconnect();
                document.getElementById('stop').click();
                resolve();
            }
        });
        watch.observe(document.getElementById('results'), {childList: true, subtree: true});
    }));
    await (await page.$('input#images')).uploadFile(archive);
    await stopping;
    const stopped = await page.evaluate(() => ({status: document.getElementById('status').textContent,
        state: document.body.dataset.state, reading: document.getElementById('reading').hidden}));
    check(/^Stopped after 0 files of 1 read whole: \d+ images read\.$/.test(stopped.status) && stopped.state === 'done' &&
        stopped.reading, `${label}: Stop ends the read and says what was read`, JSON.stringify(stopped));
    await page.close();
}

// The sample's map by keyboard alone: a Tab reaches it, the arrow keys move
// from sector to sector and read out each header, Enter shows the sector's
// bytes as the reader gives them, and the downloads are reached by Tab too.
async function keyboard(browser, pageUrl, label) {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 1200});
    await page.goto(pageUrl, {waitUntil: 'load'});
    await (await page.$('input#images')).uploadFile(path.join(inputs, 'sample.d88'));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    await showEverything(page);
    const stops = [];
    for (let i = 0; i < 40; ++i) {
        await page.keyboard.press('Tab');
        stops.push(await page.evaluate(() => {
            const at = document.activeElement;
            return at.getAttribute('role') === 'application' ? 'map' : at.matches('a[download]') ? 'download:' +
                at.download : at.tagName.toLowerCase();
        }));
        if (stops[stops.length - 1] === 'map') {
            break;
        }
    }
    check(stops.includes('download:DRIVER') && stops.includes('download:sample-disk0.zip') &&
        stops[stops.length - 1] === 'map', `${label}: Tab reaches the downloads, then the map`, stops.join(' '));
    // From track 0, sector 1: to track 28 by End and the arrows, then down
    // to its seventh sector, DRIVER's first.
    await page.keyboard.press('End');
    for (let i = 0; i < 4; ++i) {
        await page.keyboard.press('ArrowLeft');
    }
    for (let i = 0; i < 6; ++i) {
        await page.keyboard.press('ArrowDown');
    }
    const told = await page.$eval('figure.map .sector-header', (line) => ({text: line.textContent,
        live: line.getAttribute('aria-live')}));
    check(told.text.startsWith('Track 28, sector 7 of the track: C 14 H 0 R 7 N 1') && told.live === 'polite',
        `${label}: the arrow keys move on the map, and each header is read out`, JSON.stringify(told));
    await page.keyboard.press('Enter');
    await page.waitForSelector('figure.map .sector-bytes[data-shown="28:6"]', {timeout: 30000});
    const dump = await page.$eval('figure.map .sector-bytes pre.hex', (pre) => pre.textContent);
    const at = sample.readUInt32LE(0x20 + 4 * 28) + 6 * (16 + 256) + 16;
    const want = [];
    for (let line = 0; line < 16; ++line) {
        const row = sample.subarray(at + line * 16, at + line * 16 + 16);
        want.push((line * 16).toString(16).toUpperCase().padStart(4, '0') + '  ' +
            Array.from(row, (byte) => byte.toString(16).toUpperCase().padStart(2, '0')).join(' ') + '  ' +
            Array.from(row, (byte) => byte >= 0x20 && byte < 0x7F ? String.fromCharCode(byte) :
                byte >= 0xA1 && byte <= 0xDF ? String.fromCharCode(0xFF61 + byte - 0xA1) : '.').join(''));
    }
    sameText(`${label}: Enter shows the sector's bytes, in hex and as text`, dump, want.join('\n') + '\n');
    await page.close();
}

// An image of 64 disks, the sample's Disk A each: one stop of the keyboard
// for each disk's files and one for its map, and a link past them all; no
// finding of axe-core on the page with them shown; and the map's colours
// keep 3:1 against its background and its ink, in both themes.
async function manyDisks(browser, pageUrl, label) {
    const image = Buffer.concat(Array.from({length: 64}, () => sample.subarray(0, firstDiskSize)));
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 1200});
    await page.goto(pageUrl, {waitUntil: 'load'});
    await page.evaluate((content) => window.d88webReadFiles([{name: 'sixty-four.d88', bytes: new Uint8Array(content)}]),
        Array.from(image));
    await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
    const stops = await page.evaluate(() => {
        const focusable = Array.from(document.querySelectorAll('a[href], button, input, summary, [tabindex]'))
            .filter((node) => node.tabIndex >= 0 && !node.closest('[hidden]') && !node.closest('details:not([open]) > ul'));
        return {files: focusable.filter((node) => node.closest('.disk-files')).length,
                skip: document.querySelector('a.skip')?.getAttribute('href')};
    });
    check(stops.files === 64, `${label}: 64 disks' files take one stop of the keyboard each`, JSON.stringify(stops));
    await page.focus('a.skip');
    await page.keyboard.press('Enter');
    const after = await page.evaluate(() => document.activeElement.className);
    check(after === 'image-end', `${label}: the link past the 64 disks takes the keyboard past them`, after);
    // Every map made, then axe-core's check of the whole page.
    await showEverything(page);
    await page.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations.map((violation) =>
        `${violation.id}: ${violation.help} (${violation.nodes.length}: ${violation.nodes.slice(0, 3)
            .map((node) => node.target.join(' ')).join(', ')})`));
    check(found.length === 0, `${label}: axe-core finds nothing on the page with 64 disks shown`, found.join('\n'));
    const light = await page.evaluate(() => Array.from(document.querySelector('figure.map canvas').getContext('2d')
        .getImageData(1, 1, 1, 1).data.slice(0, 3)));
    check(JSON.stringify(light) === '[255,255,255]', `${label}: a map's background is the page's`, JSON.stringify(light));
    await checkColours(page, label, 'light');
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
    // The maps are drawn again when the theme changes.
    const dark = await page.evaluate(async () => {
        const map = document.querySelector('figure.map canvas');
        const pixel = () => Array.from(map.getContext('2d').getImageData(1, 1, 1, 1).data.slice(0, 3));
        for (let i = 0; i < 100 && pixel()[0] === 255; ++i) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return {page: getComputedStyle(document.body).backgroundColor, map: pixel()};
    });
    check(dark.page === 'rgb(18, 20, 23)' && JSON.stringify(dark.map) === '[18,20,23]',
        `${label}: a dark system theme gives the page and its maps a dark background`, JSON.stringify(dark));
    await checkColours(page, label, 'dark');
    const darkFound = await page.evaluate(async () => (await window.axe.run(document, {runOnly: ['color-contrast']}))
        .violations.map((violation) => violation.nodes.length + ' ' + violation.id));
    check(darkFound.length === 0, `${label}: in the dark theme too, every text keeps its contrast`, darkFound.join('\n'));
    await page.close();
}

// WCAG's relative luminance and contrast ratio, and what the usual colour
// blindness (protanopia, deuteranopia, tritanopia) makes of a colour, by
// Machado, Oliveira and Fernandes' simulation at full severity.
const linear = (value) => (value /= 255) <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
const rgbOf = (colour) => {
    const parts = /^#([0-9a-f]{6})$/i.exec(colour)[1].match(/../g).map((pair) => parseInt(pair, 16));
    return parts.map(linear);
};
const luminance = (rgb) => 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
const contrast = (a, b) => {
    const [light, darkOne] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (darkOne + 0.05);
};
const visions = {
    'normal vision': [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    protanopia: [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    deuteranopia: [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    tritanopia: [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
};
const seen = (rgb, matrix) => matrix.map((row) => Math.min(1, Math.max(0, row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2])));
const lab = (rgb) => {
    const f = (t) => t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116;
    const x = f((0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047);
    const y = f(luminance(rgb));
    const z = f((0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883);
    return [116 * y - 16, 500 * (x - y), 200 * (y - z)];
};

// The map's colours against each other: every colour (the cuts' fills, the
// ring of a sector no cut takes, the ink of the marks and numbers, the
// chosen sector's outline) keeps 3:1 against the map's background, under
// every vision; the ink keeps 3:1 against every fill it is drawn on; and
// the fills, which are as light as each other so as to keep both, stay
// apart by hue (ΔE of 20 or more) under every vision, the cut's number in
// each cell besides.
async function checkColours(page, label, theme) {
    const colours = await page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('figure.map'));
        // Each as #rrggbb, as a canvas gives it back.
        const context = document.createElement('canvas').getContext('2d');
        const value = (name) => {
            context.fillStyle = style.getPropertyValue(name).trim();
            return context.fillStyle;
        };
        return {cuts: window.d88webCutColours, background: value('--map-background'), ink: value('--map-ink'),
                ring: value('--map-ring'), chosen: value('--map-chosen')};
    });
    const fills = colours.cuts.map(rgbOf);
    const problems = [];
    for (const [vision, matrix] of Object.entries(visions)) {
        const as = (colour) => seen(rgbOf(colour), matrix);
        const background = as(colours.background);
        for (const [name, colour] of [['ink', colours.ink], ['ring', colours.ring], ['chosen', colours.chosen],
            ...colours.cuts.map((cut, i) => ['cut ' + (i + 1), cut])]) {
            const ratio = contrast(as(colour), background);
            if (ratio < 3) {
                problems.push(`${vision}: ${name} ${colour} is ${ratio.toFixed(2)}:1 against the map`);
            }
        }
        fills.forEach((fill, i) => {
            const ratio = contrast(seen(fill, matrix), as(colours.ink));
            if (ratio < 3) {
                problems.push(`${vision}: the ink is ${ratio.toFixed(2)}:1 against cut ${i + 1}`);
            }
            for (let j = i + 1; j < fills.length; ++j) {
                const [a, b] = [lab(seen(fill, matrix)), lab(seen(fills[j], matrix))];
                const apart = Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
                if (apart < 20) {
                    problems.push(`${vision}: cuts ${i + 1} and ${j + 1} are ΔE ${apart.toFixed(1)} apart`);
                }
            }
        });
    }
    check(problems.length === 0, `${label}: the map's colours keep their contrast, also as colour blindness sees them ` +
        `(${theme} theme)`, problems.join('\n'));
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
    await folderDrop(browser, siteUrl + 'index.html', 'file://');
    await failedArchive(browser, siteUrl + 'index.html', 'file://');
    await largeMembers(browser, siteUrl + 'index.html', 'file://');
    await whileReading(browser, siteUrl + 'index.html', 'file://');
    await keyboard(browser, siteUrl + 'index.html', 'file://');
    await manyDisks(browser, siteUrl + 'index.html', 'file://');
    if (options.screenshot) {
        // The README's picture: the page with the sample image read.
        const page = await browser.newPage();
        await page.setViewport({width: 720, height: 900});
        await page.goto(siteUrl + 'index.html', {waitUntil: 'load'});
        await (await page.$('input#images')).uploadFile(path.join(inputs, 'sample.d88'));
        await page.waitForSelector('body[data-state="done"]', {timeout: 60000});
        await showEverything(page);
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
