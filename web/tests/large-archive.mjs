// How much memory the page takes for a large archive: headless Chromium
// reads an archive of COUNT images of about 2 MB each (the sample's Disk A
// and a disk of 2 MB of random bytes, stored), and the resident memory of
// all its processes is sampled as it goes. Run it for two sizes to see
// whether the memory follows the archive:
//
//   node web/tests/large-archive.mjs --site build/web/site --native build/web/native --work /tmp/large --count 150
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) {
    options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
const site = path.resolve(options.site);
const work = path.resolve(options.work);
const count = Number(options.count || 150);
const fillerBytes = Math.round(Number(options['filler-mb'] || 2) * 1024 * 1024);

fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});
execFileSync(path.join(path.resolve(options.native), 'tests', 'make_sample_image'), [path.join(work, 'sample.d88')]);
const sample = fs.readFileSync(path.join(work, 'sample.d88'));
const diskA = sample.subarray(0, sample.readUInt32LE(0x1C));

// A stored ZIP written member by member, so that the test's own memory
// stays small too.
const archive = path.join(work, `large-${count}.zip`);
const out = fs.openSync(archive, 'w');
const directory = [];
let offset = 0;
const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) {
        c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
});
const crcOf = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) {
        c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    }
    return (c ^ 0xFFFFFFFF) >>> 0;
};
for (let i = 0; i < count; ++i) {
    const filler = Buffer.alloc(fillerBytes);
    crypto.randomFillSync(filler, 0x2B0);
    filler.fill(0, 0x20, 0x2B0);
    filler.writeUInt32LE(filler.length, 0x1C);
    const image = Buffer.concat([diskA, filler]);
    const name = Buffer.from(`image-${String(i).padStart(4, '0')}.d88`);
    const crc = crcOf(image);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034B50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(image.length, 18);
    local.writeUInt32LE(image.length, 22);
    local.writeUInt16LE(name.length, 26);
    fs.writeSync(out, Buffer.concat([local, name, image]));
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014B50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(image.length, 20);
    central.writeUInt32LE(image.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    directory.push(central, name);
    offset += 30 + name.length + image.length;
}
const centralBytes = Buffer.concat(directory);
const end = Buffer.alloc(22);
end.writeUInt32LE(0x06054B50, 0);
end.writeUInt16LE(count, 8);
end.writeUInt16LE(count, 10);
end.writeUInt32LE(centralBytes.length, 12);
end.writeUInt32LE(offset, 16);
fs.writeSync(out, Buffer.concat([centralBytes, end]));
fs.closeSync(out);
const archiveSize = fs.statSync(archive).size;

// The resident memory of the browser and every process under it.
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

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'd88web-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
}
const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args, userDataDir: profile, protocolTimeout: 600000});
try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(site).href + '/index.html', {waitUntil: 'load'});
    const root = browser.process().pid;
    const before = residentBytes(root);
    let peak = before;
    const sampler = setInterval(() => {
        peak = Math.max(peak, residentBytes(root));
    }, 100);
    const started = Date.now();
    await (await page.$('input#images')).uploadFile(archive);
    await page.waitForSelector('body[data-state="done"]', {timeout: 600000});
    clearInterval(sampler);
    const seconds = (Date.now() - started) / 1000;
    const images = await page.evaluate(() => document.querySelectorAll('section.image').length);
    const mb = (bytes) => (bytes / 1048576).toFixed(0) + ' MB';
    console.log(`archive ${mb(archiveSize)}, ${count} members: ${images} images shown in ${seconds.toFixed(1)} s; ` +
        `Chromium's resident memory ${mb(before)} before, ${mb(peak)} at its peak (+${mb(peak - before)})`);
} finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(work, {recursive: true, force: true});
}
