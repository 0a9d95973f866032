// The page against the native d88info on one large archive: headless
// Chromium reads a ZIP of COUNT images with the page (the WebAssembly build
// of d88info), and the native d88info reads the same ZIP (its full report,
// default options, to /dev/null). The two are run in turn, ROUNDS times each,
// page then native, so that both see the same load on a shared machine; the
// ratio of their medians is the figure to go by.
//
// Each image is the sample's Disk A and, unless --filler-mb is 0, a second
// disk of FILLER-MB MiB: a disk header with no tracks, then its bytes in
// 256-byte sectors, each random (one in two), all 0xE5 as a freshly formatted
// sector is (one in four) or all zeros (one in four), so that a deflated
// member packs about as a used disk does, to about half. --method stored
// (the default) or deflated; the ZIP is written member by member, so that
// this script's own memory stays small.
//
// For the page it reports: the images shown (section.image, which must be
// COUNT), the time from the upload to body[data-state="done"], the longest
// wait of a 10 ms timer in the page while it reads, and the peak of the
// resident anonymous memory of all of Chromium's processes above the figure
// before the upload, and the reader's own memory (the worker's WebAssembly
// memory, at its largest), each to be set beside twice the largest member
// (the Chromium processes' figure holds garbage not yet collected, the
// worker's start and the page's layout too). The page is
// loaded again before every round. Nothing is judged on time: the exit
// status says only whether every image was shown and native d88info read it.
//
// About 300 MB of 175 images, stored and deflated, and 400 small images:
//
//   node web/tests/large-archive.mjs --site build/web/site --native build/web/native --work /tmp/large \
//       --count 175 --filler-mb 1.7
//   node web/tests/large-archive.mjs ... --count 175 --filler-mb 3.4 --method deflated
//   node web/tests/large-archive.mjs ... --count 400 --filler-mb 0
//
// And one large member, to see what it costs and where the page's memory
// ends (a member too large is its line, given in the round's figures):
//
//   node web/tests/large-archive.mjs ... --member-mib 1024
//
// Other options: --rounds N (3), --keep (leave the work folder).
import {spawnSync, execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {pathToFileURL} from 'node:url';
import {createRequire} from 'node:module';
import {ZipWriter, deflatedWithZeros, stopTimer, watchTimer} from './support.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const flags = new Set(['keep']);
const options = {};
for (let i = 2; i < process.argv.length; ++i) {
    const name = process.argv[i].replace(/^--/, '');
    options[name] = flags.has(name) ? true : process.argv[++i];
}
const site = path.resolve(options.site);
const native = path.resolve(options.native);
const work = path.resolve(options.work);
// With --member-mib N, one large member instead: the sample followed by
// zeros to N MiB, deflated, and the sample after it.
const memberMib = options['member-mib'] === undefined ? null : Number(options['member-mib']);
const count = memberMib !== null ? 2 : Number(options.count || 150);
const fillerBytes = Math.round(Number(options['filler-mb'] ?? 2) * 1024 * 1024);
const method = options.method || 'stored';
const rounds = Number(options.rounds || 3);
if (!['stored', 'deflated'].includes(method) || !(rounds >= 1) || !(count >= 1 && count <= 0xFFFF)) {
    console.error('usage: --site DIR --native DIR --work DIR [--count N] [--filler-mb MB] ' +
        '[--method stored|deflated] [--member-mib N] [--rounds N] [--keep]');
    process.exit(2);
}

const diskHeaderBytes = 0x2B0;
const sectorBytes = 256;

fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});
execFileSync(path.join(native, 'tests', 'make_sample_image'), [path.join(work, 'sample.d88')]);
const sample = fs.readFileSync(path.join(work, 'sample.d88'));
const diskA = sample.subarray(0, sample.readUInt32LE(0x1C));

// A disk of no tracks whose bytes are sectors as a used disk holds them.
function fillerDisk() {
    if (fillerBytes === 0) {
        return Buffer.alloc(0);
    }
    const filler = Buffer.alloc(Math.max(fillerBytes, diskHeaderBytes));
    filler.writeUInt32LE(filler.length, 0x1C);
    const body = filler.subarray(diskHeaderBytes);
    crypto.randomFillSync(body);
    const kinds = crypto.randomBytes(Math.ceil(body.length / sectorBytes));
    for (let sector = 0; sector < kinds.length; ++sector) {
        if (kinds[sector] >= 0x80) {
            const start = sector * sectorBytes;
            body.fill(kinds[sector] >= 0xC0 ? 0xE5 : 0x00, start, Math.min(start + sectorBytes, body.length));
        }
    }
    return filler;
}

const archive = path.join(work, memberMib !== null ? `member-${memberMib}.zip` : `large-${count}-${method}.zip`);
const zip = new ZipWriter(archive);
let largest = {size: 0, packed: 0};
if (memberMib !== null) {
    const big = await deflatedWithZeros(sample, memberMib * 1048576);
    largest = {size: big.size, packed: big.data.length};
    zip.add(Object.assign({name: 'big.d88'}, big));
    zip.add({name: 'after.d88', data: sample, crc: zlib.crc32(sample), size: sample.length, method: 0});
}
for (let i = 0; memberMib === null && i < count; ++i) {
    const image = Buffer.concat([diskA, fillerDisk()]);
    const packed = method === 'deflated' ? zlib.deflateRawSync(image) : image;
    if (image.length > largest.size) {
        largest = {size: image.length, packed: packed.length};
    }
    zip.add({name: `image-${String(i).padStart(4, '0')}.d88`, data: packed, crc: zlib.crc32(image), size: image.length,
             method: method === 'deflated' ? 8 : 0});
}
zip.close();
const archiveSize = fs.statSync(archive).size;

// The resident anonymous memory of the browser and every process under it.
function residentBytes(root) {
    const children = new Map();
    for (const entry of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            children.set(parent, [...(children.get(parent) || []), Number(entry)]);
        } catch {
            // gone meanwhile
        }
    }
    let total = 0;
    const walk = (pid) => {
        try {
            const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
            total += Number(/RssAnon:\s+(\d+)/.exec(status)?.[1] || 0) * 1024;
        } catch {
            return;
        }
        for (const child of children.get(pid) || []) {
            walk(child);
        }
    };
    walk(root);
    return total;
}

async function pageRound(page, root) {
    await page.goto(pathToFileURL(site).href + '/index.html', {waitUntil: 'load'});
    // What the round before left in the page's heap is not counted in this
    // one's figure before.
    const session = await page.createCDPSession();
    await session.send('HeapProfiler.collectGarbage');
    await session.detach();
    await watchTimer(page);
    const before = residentBytes(root);
    let peak = before;
    const sampler = setInterval(() => {
        peak = Math.max(peak, residentBytes(root));
    }, 100);
    const started = performance.now();
    try {
        await (await page.$('input#images')).uploadFile(archive);
        await page.waitForSelector('body[data-state="done"]', {timeout: 1200000});
    } finally {
        clearInterval(sampler);
    }
    const seconds = (performance.now() - started) / 1000;
    peak = Math.max(peak, residentBytes(root));
    const longestWait = await stopTimer(page);
    const messages = await page.$$eval('section.image .message', (lines) => lines.map((line) => line.textContent));
    const shown = {images: await page.$$eval('section.image', (images) => images.length), longestWait, messages};
    // The reader's own memory: the WebAssembly memory of the worker, which
    // never gives back what it grew to.
    const readerMemory = Math.max(0, ...await Promise.all(page.workers().map((worker) =>
        worker.evaluate(() => (typeof loaded === 'object' && loaded ? loaded.then((module) => module.HEAPU8.length) : 0))
            .catch(() => 0))));
    return {seconds, before, peak, readerMemory, ...shown};
}

function nativeRound() {
    const nowhere = fs.openSync('/dev/null', 'w');
    const started = performance.now();
    const run = spawnSync(path.join(native, 'info', 'd88info'), [archive], {stdio: ['ignore', nowhere, 'pipe']});
    const seconds = (performance.now() - started) / 1000;
    fs.closeSync(nowhere);
    if (run.error) {
        throw run.error;
    }
    return {seconds, status: run.status, stderr: run.stderr.toString()};
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mb = (bytes) => (bytes / 1048576).toFixed(bytes < 10 * 1048576 ? 2 : 0) + ' MB';

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'd88web-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
}
const pageRuns = [];
const nativeRuns = [];
const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args, userDataDir: profile, protocolTimeout: 1200000});
try {
    const page = await browser.newPage();
    const root = browser.process().pid;
    for (let round = 1; round <= rounds; ++round) {
        const shown = await pageRound(page, root);
        pageRuns.push(shown);
        const read = nativeRound();
        nativeRuns.push(read);
        console.log(`round ${round}: page ${shown.seconds.toFixed(2)} s, ${shown.images} images shown, ` +
            `longest wait ${shown.longestWait.toFixed(0)} ms, memory ${mb(shown.before)} before, ` +
            `+${mb(shown.peak - shown.before)} at its peak, the reader's ${mb(shown.readerMemory)}` +
            shown.messages.map((message) => `; ${message}`).join('') + `; native ${read.seconds.toFixed(2)} s` +
            (read.status === 0 ? '' : `, exit status ${read.status}: ${read.stderr.trim()}`));
    }
} finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
    if (!options.keep) {
        fs.rmSync(work, {recursive: true, force: true});
    }
}

const pageSeconds = median(pageRuns.map((run) => run.seconds));
const nativeSeconds = median(nativeRuns.map((run) => run.seconds));
const fewestShown = Math.min(...pageRuns.map((run) => run.images));
const longestWait = Math.max(...pageRuns.map((run) => run.longestWait));
const peakAbove = Math.max(...pageRuns.map((run) => run.peak - run.before));
const readerMemory = Math.max(...pageRuns.map((run) => run.readerMemory));
const packed = method === 'deflated' || memberMib !== null;
const largestSaid = mb(largest.size) + (packed ? ` (${mb(largest.packed)} packed)` : '');
console.log(`archive ${mb(archiveSize)} ${packed ? 'deflated' : 'stored'}, ${count} members, ` +
    `${fewestShown} images shown; ` +
    `page ${pageSeconds.toFixed(2)} s, native ${nativeSeconds.toFixed(2)} s (medians of ${rounds}), ` +
    `page/native ${(pageSeconds / nativeSeconds).toFixed(1)}; longest wait ${longestWait.toFixed(0)} ms; ` +
    `memory peak +${mb(peakAbove)} above the figure before, the reader's ${mb(readerMemory)}; ` +
    `largest member ${largestSaid}`);
const failed = pageRuns.some((run) => run.images !== count) || nativeRuns.some((run) => run.status !== 0);
if (failed) {
    console.error(`not every round showed ${count} images or native d88info failed`);
}
process.exit(failed ? 1 : 0);
